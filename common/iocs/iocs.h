// The keyed-file record layer's exports. Each takes the seven words of a
// record operation (owner window, caption, message buffer, control block,
// FunctionNo, FileNo, KeyNo) and returns the status, also left in the
// block's Status. Statuses a function neither accepts nor retries end the
// program through IOCS_ERROR.
//
// Contract: user-interface thread only; not re-entrant (the block's call
// members and DataBuffer are shared by all files). FileNo 1-550 and KeyNo
// 1-10 where a per-file or per-key member is used. The message buffer must
// hold the longest report (a few hundred bytes plus the file path).
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/iocs_block.h"

#define IOCS_ARGS HWND owner, const char* caption, char* msg, IocsBlock* iocs, int32_t function_no, int16_t file_no, int8_t key_no

YORB_EXPORT int32_t IOCS_OPEN(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_CLOSE(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_CREATE(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_STAT(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_SET_OWNER(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_CLEAR_OWNER(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_INSERT(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_UPDATE(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_INSERT_EXTENDED(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_DELETE(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_UNLOCK(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_BEGIN_TRANSACTION(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_END_TRANSACTION(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_GET_EQUAL(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_GET_NEXT(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_GET_PREVIOUS(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_GET_GREATER(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_GET_GREATER_OR_EQUAL(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_GET_LESS_THAN(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_GET_LESS_THAN_OR_EQUAL(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_GET_FIRST(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_GET_LAST(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_GET_DIRECT(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_GET_POSITION(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_STEP_FIRST(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_STEP_NEXT(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_STEP_PREVIOUS(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_GET_NEXT_EXTENDED(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_GET_PREVIOUS_EXTENDED(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_STEP_NEXT_EXTENDED(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_STEP_PREVIOUS_EXTENDED(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_RESET(IOCS_ARGS);
YORB_EXPORT int32_t IOCS_STOP(IOCS_ARGS);
// Starts the client with the option string in PathText.
YORB_EXPORT int32_t IOCS_INITIATE(IOCS_ARGS);
// Stops the client itself (short report in an OK box on failure).
YORB_EXPORT int32_t IOCS_WBTRVSTOP(IOCS_ARGS);
// Frees the extended-read blocks of files 1 to FileNo, resets and stops;
// returns 1.
YORB_EXPORT int32_t IOCS_TERMINATE(IOCS_ARGS);
// The error report of the block's Status for this operation: the full one
// ends the program; for FunctionNo 25 and 43 a short one in an OK box.
YORB_EXPORT void IOCS_ERROR(IOCS_ARGS);

#undef IOCS_ARGS
