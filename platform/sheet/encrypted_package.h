// Workbooks encrypted with a password: ECMA-376 agile encryption, the
// package stored as the streams EncryptionInfo and EncryptedPackage of a
// compound file.
#pragma once
#include <string>
#include <string_view>

namespace platform::sheet {

bool is_encrypted_package(std::string_view file);

// The zip package inside. `password` is Shift-JIS. Throws SheetError:
// WrongPassword when the password does not open it (also when it is
// empty), Failed for a damaged file or an encryption form other than
// agile, or when the package's integrity check fails.
std::string decrypt_package(std::string_view file, const std::string& password);

}  // namespace platform::sheet
