// DomainPortConversion: service aliases to the service host and its ports.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/dbms/number_text.h"
#include "common/dbms/service_address.h"
#include "common/dbms/text_util.h"
#include "common/util/date/today.h"
#include "common/util/number/number_text.h"
#include "platform/settings/settings.h"

namespace {

// The port of names that keep themselves: 5432 unless the installation's
// database listens elsewhere.
uint16_t default_database_port() {
  unsigned long port = dbms::read_count(platform::settings::get_or_empty("DatabasePort").c_str());
  return port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : 5432;
}

void set_port(char* text, uint16_t* number, unsigned value) {
  // Text and number always say the same port. The record is packed: the
  // number may sit at an odd address.
  std::snprintf(text, 7, "%u", value);
  const uint16_t port = static_cast<uint16_t>(value);
  std::memcpy(static_cast<void*>(number), &port, sizeof port);
}

void keep_itself(HostPortRecord* r) {
  dbms::copy_text(r->HostName, sizeof r->HostName, dbms::slot_text(r->HostAlias, sizeof r->HostAlias));
  set_port(r->DbPortText, &r->DbPort, default_database_port());
  set_port(r->FtpPortText, &r->FtpPort, 21);
  set_port(r->HttpPortText, &r->HttpPort, 80);
}

bool contains(std::string_view text, const std::string& word) { return text.find(word) != std::string_view::npos; }

}  // namespace

YORB_EXPORT void DomainPortConversion(HostPortRecord* record) {
  if (!record) return;
  TmRecord today{};
  Today(0, "Yorb32", &today);
  const std::string prefix = platform::settings::get_or_empty("ServiceAliasPrefix");
  const std::string target = platform::settings::get_or_empty("ServiceTargetHost");
  std::string_view alias = dbms::slot_text(record->HostAlias, sizeof record->HostAlias);
  // Without a configured prefix or service host no name is an alias.
  if (prefix.empty() || target.empty()) return keep_itself(record);
  if (contains(dbms::slot_text(record->HostName, sizeof record->HostName), prefix + "00")) return;

  const std::string low = prefix + "01", high = prefix + "98";
  std::string name(alias);
  if (name.compare(low) < 0 || name.compare(high) > 0) return keep_itself(record);

  std::size_t at = name.find(prefix);
  double nn_value = at == std::string::npos ? 0 : StrToDbl(name.c_str() + at + prefix.size());
  long nn = static_cast<long>(nn_value);
  bool always = false;
  for (const char* n : {"04", "08", "09", "10"}) always = always || contains(name, prefix + n);
  long yyyymmdd = today.tm_year * 10000L + today.tm_mon * 100L + today.tm_mday;
  // A number whose ports leave the 16-bit range is no usable alias.
  if (nn < 0 || 50200 + nn > 65535 || !(always || yyyymmdd > 20170815)) return keep_itself(record);

  dbms::copy_text(record->HostName, sizeof record->HostName, target);
  set_port(record->DbPortText, &record->DbPort, static_cast<unsigned>(50200 + nn));
  set_port(record->FtpPortText, &record->FtpPort, static_cast<unsigned>(50100 + nn));
  set_port(record->HttpPortText, &record->HttpPort, static_cast<unsigned>(50000 + nn));
}
