// The record layer as the product library meets it: the shared library
// loaded by name, every export found by its name, and one connection used
// through the looked-up entry points only.
#include <dlfcn.h>

#include <fstream>

#include "shared/record_codes.h"
#include "tests/common/dbms/dbms_fixture.h"
#include "tests/support/saved_env.h"

namespace {

using SevenWords = int32_t (*)(HWND, const char*, char*, DbmsBlock*, int32_t, int16_t, int8_t);
using Open = int32_t (*)(HWND, HostPortRecord*, const char*, char*, DbmsBlock*, int32_t, int16_t, int8_t);
using SelectGet = int32_t (*)(HWND, const char*, char*, DbmsBlock*, int32_t, int16_t, int8_t, int32_t);

const char* const kExports[] = {
    "DBMS_INITIATE", "DBMS_OPEN", "DBMS_CLOSE", "DBMS_TERMINATE", "DBMS_RESET", "DBMS_WBTRVSTOP", "DBMS_STOP",
    "DBMS_GET_DIRECT", "DBMS_GET_FIRST", "DBMS_GET_GREATER", "DBMS_GET_GREATER_OR_EQUAL", "DBMS_GET_LAST",
    "DBMS_GET_LESS_THAN", "DBMS_GET_LESS_THAN_OR_EQUAL", "DBMS_GET_NEXT", "DBMS_GET_NEXT_EXTENDED",
    "DBMS_GET_POSITION", "DBMS_GET_PREVIOUS", "DBMS_GET_PREVIOUS_EXTENDED", "DBMS_STEP_FIRST", "DBMS_STEP_NEXT",
    "DBMS_STEP_NEXT_EXTENDED", "DBMS_STEP_PREVIOUS", "DBMS_STEP_PREVIOUS_EXTENDED", "DBMS_GET_EQUAL", "DBMS_INSERT",
    "DBMS_QUERY_LOCK_TABLE", "DBMS_INSERT_DUP_IGNORE", "DBMS_INSERT_UNAWAITED", "DBMS_READ_UNAWAITED", "DBMS_UPDATE", "DBMS_DELETE", "DBMS_CREATE",
    "DBMS_CREATE_INDEX", "DBMS_DROP_INDEX", "DBMS_DROP_TABLE", "DBMS_QUERY_VACUUM_ANALYZE",
    "DBMS_BEGIN_TRANSACTION", "DBMS_END_TRANSACTION", "DBMS_CLOSE_CURSOR", "DBMS_STAT", "DBMS_CURRENT_DATE",
    "DBMS_FUNCTION", "DBMS_ANY_QUERY_TUPLES", "DBMS_ANY_QUERY_COMMAND", "DBMS_QUERY_SELECT",
    "DBMS_QUERY_SELECT_GET", "DBMS_QUERY_CLEAR", "DBMS_QUERY_DECLARE_SELECT", "DBMS_QUERY_FETCH", "DBMS_COPY_IN",
    "DBMS_PUTLINE", "DBMS_PUTLINE_ENDING", "DBMS_ENDCOPY", "DBMS_SET_OWNER", "DBMS_CLEAR_OWNER", "DBMS_UNLOCK",
    "DBMS_ERROR", "DBMS_TIME_RESET", "IOCS_TIME_RESET", "DBMS_INTERVAL_SET", "IOCS_INTERVAL_SET", "NetworkCheck",
    "DomainPortConversion", "ServerInfGet", "ServerInf", "InternetConnectionCheck"};

// A settings file for the rest of a test: the loaded library reads the
// process's settings (the platform library is shared), which earlier tests
// may have read already, so they are read again on the way in and out.
class SettingsFile {
 public:
  explicit SettingsFile(const std::string& text)
      : m_path(testing::TempDir() + "dbms_exports_" + std::to_string(getpid()) + ".conf") {
    std::ofstream(m_path) << text;
    m_env.set("R77140_SETTINGS", m_path);
    platform::settings::reload();
  }
  ~SettingsFile() {
    m_env.restore();
    platform::settings::reload();
    std::remove(m_path.c_str());
  }

 private:
  std::string m_path;
  testsupport::SavedEnv m_env;
};

TEST(Exports, TheSharedLibraryServesAConnectionThroughItsNames) {
  // The library's connection reaches the cluster's port through the file.
  SettingsFile settings("DatabasePort=" + testsupport::pg_env().port + "\n");

  void* lib = dlopen(YORB32_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const char* name : kExports) EXPECT_NE(dlsym(lib, name), nullptr) << name;
  // Internals stay hidden.
  EXPECT_EQ(dlsym(lib, "_ZN4dbms9get_equalERKNS_4CallE"), nullptr);

  auto open = reinterpret_cast<Open>(dlsym(lib, "DBMS_OPEN"));
  auto select = reinterpret_cast<SevenWords>(dlsym(lib, "DBMS_QUERY_SELECT"));
  auto select_get = reinterpret_cast<SelectGet>(dlsym(lib, "DBMS_QUERY_SELECT_GET"));
  auto close = reinterpret_cast<SevenWords>(dlsym(lib, "DBMS_CLOSE"));
  auto block = dbmstest::make_block(testsupport::pg_env().host);
  HostPortRecord host_port{};
  std::string msg(kDbmsSqlBufferSize, '\0');
  ASSERT_EQ(open(0, &host_port, "R7714070", msg.data(), block.get(), 0, 0, 0), 0) << msg.c_str();
  std::strcpy(block->SqlBuffer, "SELECT 'a' AS f01001 UNION ALL SELECT 'b' ORDER BY 1");
  EXPECT_EQ(select(0, "R7714070", msg.data(), block.get(), rec::DB_KEEP_SELECT, 1, 1), 0);
  EXPECT_EQ(block->RowCount[1], 2u);
  EXPECT_EQ(select_get(0, "R7714070", msg.data(), block.get(), rec::DB_KEPT_ROW, 1, 1, 1), 0);
  EXPECT_EQ(dbmstest::row_strings(block->SqlBuffer), (std::vector<std::string>{"f01001=b"}));
  // The library's results are released by the library.
  auto clear = reinterpret_cast<SevenWords>(dlsym(lib, "DBMS_QUERY_CLEAR"));
  EXPECT_EQ(clear(0, "R7714070", msg.data(), block.get(), rec::DB_RELEASE_RESULT, 1, 1), 0);
  EXPECT_EQ(close(0, "R7714070", msg.data(), block.get(), 1, 0, 0), 0);
  EXPECT_EQ(block->PgConn, nullptr);
  dlclose(lib);
}

}  // namespace
