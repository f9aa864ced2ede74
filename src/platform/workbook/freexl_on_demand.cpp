// The .xls reader's library, opened when a workbook is first read. Should it
// be missing, each call fails as on a file it cannot read, and the caller
// tells the clerk so.
#include <freexl.h>

#include "platform/on_demand_library.h"

namespace {
constexpr char kFreexl[] = "libfreexl.so.1";
} // namespace

extern "C" {

int freexl_open(const char *path, const void **xls_handle) {
  TQ_ON_DEMAND_FORWARD(kFreexl, freexl_open, FREEXL_FILE_NOT_FOUND, path, xls_handle);
}

int freexl_close(const void *xls_handle) {
  TQ_ON_DEMAND_FORWARD(kFreexl, freexl_close, FREEXL_NULL_HANDLE, xls_handle);
}

int freexl_get_info(const void *xls_handle, unsigned short what, unsigned int *info) {
  TQ_ON_DEMAND_FORWARD(kFreexl, freexl_get_info, FREEXL_NULL_HANDLE, xls_handle, what, info);
}

int freexl_select_active_worksheet(const void *xls_handle, unsigned short sheet_index) {
  TQ_ON_DEMAND_FORWARD(kFreexl, freexl_select_active_worksheet, FREEXL_NULL_HANDLE, xls_handle, sheet_index);
}

int freexl_worksheet_dimensions(const void *xls_handle, unsigned int *rows, unsigned short *columns) {
  TQ_ON_DEMAND_FORWARD(kFreexl, freexl_worksheet_dimensions, FREEXL_NULL_HANDLE, xls_handle, rows, columns);
}

int freexl_get_cell_value(const void *xls_handle, unsigned int row, unsigned short column,
                          FreeXL_CellValue *value) {
  TQ_ON_DEMAND_FORWARD(kFreexl, freexl_get_cell_value, FREEXL_NULL_HANDLE, xls_handle, row, column, value);
}

} // extern "C"
