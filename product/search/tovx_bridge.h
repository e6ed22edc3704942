// The bridge that answers a compatible-search request of the external
// parts-data system: request file in, answer rows of the stored function
// out, the same file rewritten with the answer. Each call has a work area
// and a database connection of its own.
//
// Settings (platform/settings): PartsDataDbHost, the database host of the
// parts-data service; DevelopmentComputers, computer names (separated by
// "," or ";", any case) on which "localhost" is used instead; DbUser and
// DbPassword, the product's own login role and its password. DatabasePort
// (read by the record layer) overrides the port 5432.
#pragma once
#include <cstdint>
#include <string_view>

#include "shared/tovx_record.h"
#include "shared/work_area.h"

namespace search {

// Results of tovx_compatible (TovxCompatible1's results).
enum : uint8_t {
  kBridgeAnswered = 0,
  kBridgeRequestUnreadable = 1,  // missing, short or malformed request; file unchanged
  kBridgeAnswerNotWritten = 2,   // the answer could not be written; file unchanged
  kBridgeSearchFailed = 3,       // the database could not answer; file unchanged
  kBridgeNoDatabase = 4,         // the database cannot be reached; file unchanged
  kBridgeAnswerTorn = 5,         // the answer stopped short in place and could not be
                                 // taken back: the file holds neither request nor answer
};

inline constexpr const char* kSettingPartsDataHost = "PartsDataDbHost";
inline constexpr const char* kSettingDevelopmentComputers = "DevelopmentComputers";
inline constexpr const char* kSettingDbUser = "DbUser";
inline constexpr const char* kSettingDbPassword = "DbPassword";

// Answers the request in the exchange file at `path` (the system's path
// form) and rewrites the file with the answer.
uint8_t tovx_compatible(std::string_view path);

// Fills a fresh work area for a stand-alone connection 1 (ComDbmsSet).
void prepare_connection(PCC& pcc);

// The request row of f080 in the work area's staging record (M080_Set).
void stage_request(PCC& pcc, const TovxRecord& request);

// Clears the key and request fields of the staging record (M080_Clear).
void clear_staging(PCC& pcc);

}  // namespace search
