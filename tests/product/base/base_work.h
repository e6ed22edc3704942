// Test support: a work area whose three connections reach a database of
// the throwaway cluster as the superuser over the socket folder, with its
// own SessionId; the dispatcher tests' private SharedSession per test
// process keeps the access log off and other processes' state out.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/settings/settings.h"
#include "product/setup/data_create.h"
#include "product/setup/session_state.h"
#include "product/tables/dispatch/dbms_export.h"
#include "shared/record_codes.h"
#include "shared/work_area.h"
#include "tests/product/dispatch/dispatch_fixture.h"  // a private SharedSession per process
#include "tests/support/pg_env.h"

namespace basetest {

class BaseWork {
 public:
  explicit BaseWork(const std::string& database) : m_pcc(allocate_work_area()) {
    EXPECT_TRUE(dispatchtest::kPrivateSection && std::getenv("R77140_SHM_PREFIX"));
    const auto& env = testsupport::pg_env();
    platform::settings::set_override("DatabasePort", env.port);
    setup::link_control_blocks(*m_pcc);
    for (DbmsBlock* b : {m_pcc->lpDbms1, m_pcc->lpDbms2, m_pcc->lpDbms3}) {
      put(b->PgHost, env.host);
      put(b->PgPort, env.port);
      put(b->DbName, database);
      put(b->DbUser, env.user);
      b->ConnParam[kParamHost] = b->PgHost;
      b->ConnParam[kParamPort] = b->PgPort;
      b->ConnParam[kParamDbName] = b->DbName;
      b->ConnParam[kParamUser] = b->DbUser;
      b->ConnParam[kParamPassword] = b->DbPassword;
    }
    std::snprintf(m_pcc->MsgCaption, sizeof m_pcc->MsgCaption, "R7714070");
  }
  ~BaseWork() {
    for (DbmsBlock* b : {m_pcc->lpDbms1, m_pcc->lpDbms2, m_pcc->lpDbms3})
      if (b->ConnStatus == 0) DBMS(m_pcc, 0, b, rec::A_TERMINATE, 0, 0, 0);
    free_work_area(m_pcc);
  }
  BaseWork(const BaseWork&) = delete;
  BaseWork& operator=(const BaseWork&) = delete;

  PCC* pcc() const { return m_pcc; }
  PCC& operator*() const { return *m_pcc; }
  PCC* operator->() const { return m_pcc; }
  F010Record& record() const { return m_pcc->RecordArea1.File01.Record; }
  F010Record& base_inf() const { return m_pcc->RecordArea1.File01.Before; }

  int32_t dbms(int32_t function_no, int32_t file_no, int32_t key_no = 1, int32_t extra = 0) const {
    return DBMS(m_pcc, 0, m_pcc->lpDbms1, function_no, file_no, key_no, extra);
  }
  // The catalogue, then the connection; 0 when connected.
  int32_t connect() const {
    dbms(rec::A_INITIATE, 0, 0);
    return dbms(rec::B_OPEN, 0, 0);
  }

 private:
  template <std::size_t N>
  static void put(char (&field)[N], const std::string& text) {
    std::snprintf(field, N, "%s", text.c_str());
  }

  PCC* m_pcc;
};

}  // namespace basetest
