// Exports kept for the suite's other programs that do nothing. Arguments
// are taken as pointer-wide words: callers pass numbers and pointers alike.
// Names that share one function are aliases of it.
#include <cstdint>

#include "platform/win/types.h"
#include "shared/export.h"

using Word = intptr_t;

YORB_EXPORT void MenteLog(Word, Word, Word) {}

YORB_EXPORT void F230Set(Word, Word) {}
YORB_EXPORT void HagakiSetup(Word, Word) __attribute__((alias("F230Set")));
YORB_EXPORT void PostCardSetup(Word, Word) __attribute__((alias("F230Set")));
YORB_EXPORT void EnvelopeSetup_L3(Word, Word) __attribute__((alias("F230Set")));
YORB_EXPORT void EnvelopeSetup_L4(Word, Word) __attribute__((alias("F230Set")));
YORB_EXPORT void LetterSetup_L3(Word, Word) __attribute__((alias("F230Set")));
YORB_EXPORT void LetterSetup_L4(Word, Word) __attribute__((alias("F230Set")));

YORB_EXPORT BOOL Summary(Word, Word, Word, Word, Word, Word, Word, Word, Word, Word) { return FALSE; }

YORB_EXPORT void TermCal1(Word, Word, Word, Word, Word, Word) {}
YORB_EXPORT void TermCal2(Word, Word, Word, Word, Word, Word) __attribute__((alias("TermCal1")));
YORB_EXPORT void FudeWordATD(Word, Word, Word, Word, Word, Word) __attribute__((alias("TermCal1")));

YORB_EXPORT WORD BaseSet(Word, Word, Word, Word, Word, Word, Word) { return 0; }
YORB_EXPORT WORD BtrvLoad(Word, Word, Word, Word, Word) { return 1; }
YORB_EXPORT WORD BtrvSave(Word, Word, Word, Word, Word, Word) { return 1; }
YORB_EXPORT BOOL CarBaseInfSet(Word, Word, Word, Word) { return FALSE; }
YORB_EXPORT void Charge(Word, Word, Word, Word, Word, Word, Word, Word, Word, Word, Word, Word, Word, Word, Word, Word,
                        Word, Word, Word, Word, Word, Word) {}
YORB_EXPORT void Delivery(Word, Word, Word, Word, Word, Word, Word) {}
YORB_EXPORT double JibAmt(Word, Word, Word, Word, Word) { return 0.0; }
// Reserved for the data exchange with an outside address-book program.
YORB_EXPORT void AddressBookExchange(Word, Word, Word, Word, Word) {}
