// Fax sending (YORB32 exports) through the platform's fax spool.
#pragma once
#include "platform/gdi/types.h"
#include "platform/win/types.h"
#include "shared/export.h"

// Sends a document file and follows this job's events until it ends or the
// wait times out (setting FaxEventTimeout, seconds; 600 when not set).
// 0 when the job completed, 1 after a reported failure.
YORB_EXPORT BYTE SendFax01(HWND owner, const char* caption, const char* document_name, const char* path,
                           const char* recipient_name, const char* recipient_number, const char* sender_company,
                           const char* sender_name, const char* sender_department);

// Prints pages 1 to `page_count` of `pages` (page metafiles; element 0 is
// not used) into a fax print job. 0 when printed, 1 when the job did not
// start.
YORB_EXPORT BYTE SendFax02(HWND owner, const char* caption, const char* document_name, WORD page_count,
                           const HMETAFILE* pages, const char* recipient_name, const char* recipient_number,
                           const char* sender_company, const char* sender_name, const char* sender_department);

// The bank-transfer summary: SendFax01 with the last seven arguments;
// "error" (caption "a") when it fails. The two middle arguments are not used.
YORB_EXPORT void ZenginSummaryFaxSend(HWND owner, const char* caption, const char* unused1, const char* unused2,
                                      const char* document_name, const char* path, const char* recipient_name,
                                      const char* recipient_number, const char* sender_company,
                                      const char* sender_name, const char* sender_department);
