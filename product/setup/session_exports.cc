// Thin exports over SharedSession.
#include "product/setup/session_exports.h"

#include "product/setup/session_state.h"

using setup::shared_session;

// Reads and writes the fields of the one SharedSession as plain functions. Each call goes through
// shared_session(), which maps the section on first use, so no set-up call has to come first and a
// value set in one process shows in the others that mapped it. Switches and the member code are
// stored as given, while texts pass through copy_bounded, which cuts on a character boundary and
// clears the rest of the field.
YORB_EXPORT BYTE GetAlreadySw() { return shared_session().AlreadySw; }
YORB_EXPORT void SetAlreadySw(BYTE value) { shared_session().AlreadySw = value; }
YORB_EXPORT BYTE GetManagerSw() { return shared_session().ManagerSw; }
YORB_EXPORT void SetManagerSw(BYTE value) { shared_session().ManagerSw = value; }
YORB_EXPORT BYTE GetCorporationSw() { return shared_session().CorporationSw; }
YORB_EXPORT void SetCorporationSw(BYTE value) { shared_session().CorporationSw = value; }
YORB_EXPORT BYTE GetEnvironmentSw() { return shared_session().EnvironmentSw; }
YORB_EXPORT void SetEnvironmentSw(BYTE value) { shared_session().EnvironmentSw = value; }

// The pointer stays on the live field, so a later SetVuskHostName changes the text under a caller
// that kept it.
YORB_EXPORT char* GetVuskHostName() { return shared_session().VuskHostName; }
YORB_EXPORT void SetVuskHostName(const char* text) {
  setup::copy_bounded(shared_session().VuskHostName, kVuskHostNameSize, text);
}
YORB_EXPORT char* GetLoginID() { return shared_session().LoginID; }
// A null text empties the field; a longer one loses its tail without notice to the caller.
YORB_EXPORT void SetLoginID(const char* text) { setup::copy_bounded(shared_session().LoginID, kLoginIdSize, text); }
YORB_EXPORT char* GetLoginPW() { return shared_session().LoginPW; }
YORB_EXPORT void SetLoginPW(const char* text) { setup::copy_bounded(shared_session().LoginPW, kLoginPwSize, text); }

YORB_EXPORT BYTE GetT020Sw() { return shared_session().T020Sw; }
YORB_EXPORT void SetT020Sw(BYTE value) { shared_session().T020Sw = value; }
// T040 has no field here: after SetT040Sw(1), GetT020Sw() returns 1 as well.
YORB_EXPORT BYTE GetT040Sw() { return GetT020Sw(); }
YORB_EXPORT void SetT040Sw(BYTE value) { SetT020Sw(value); }
YORB_EXPORT BYTE GetT030Sw() { return shared_session().T030Sw; }
YORB_EXPORT void SetT030Sw(BYTE value) { shared_session().T030Sw = value; }
YORB_EXPORT WORD GetMemberCode() { return shared_session().MemberCode; }
YORB_EXPORT void SetMemberCode(WORD value) { shared_session().MemberCode = value; }
