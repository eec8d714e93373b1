/*
 * Makes libzip's functions callable under their ordinary zip.h names while the library itself is
 * loaded only at the first call. HX_LIBZIP_ENTRIES is the one list of entry points, and
 * HX_OD_BINDING takes it together with the library's file name. ZIP_EXTERN has to be defined
 * before zip.h is included, since that header supplies its own definition only when none exists
 * yet.
 */
#include "spreadsheet/xlsx/ssZipLibrary.h"

#include "common/system/OnDemandLibrary.h"

// The forwarders below are hidden: the library's declarations must not say otherwise.
#define ZIP_EXTERN
#include <zip.h>

// Every entry point the program calls (XLSX packages, questionnaire archives),
// with its number of parameters; R marks those that release what the library
// made.
#define HX_LIBZIP_ENTRIES(X, R)                   \
    X(zip_close, 1)                               \
    R(zip_discard, 1)                             \
    X(zip_error_code_zip, 1)                      \
    R(zip_error_fini, 1)                          \
    X(zip_error_init, 1)                          \
    X(zip_error_init_with_code, 2)                \
    X(zip_error_strerror, 1)                      \
    X(zip_error_to_data, 3)                       \
    X(zip_fclose, 1)                              \
    X(zip_file_add, 4)                            \
    X(zip_file_get_error, 1)                      \
    X(zip_file_set_dostime, 5)                    \
    X(zip_file_set_external_attributes, 5)        \
    X(zip_fopen_index, 3)                         \
    X(zip_fread, 3)                               \
    X(zip_get_error, 1)                           \
    X(zip_get_name, 3)                            \
    X(zip_get_num_entries, 2)                     \
    X(zip_open_from_source, 3)                    \
    X(zip_register_cancel_callback_with_state, 4) \
    X(zip_register_progress_callback_with_state, 5) \
    X(zip_set_file_compression, 4)                \
    X(zip_source_buffer, 4)                       \
    X(zip_source_buffer_create, 4)                \
    X(zip_source_close, 1)                        \
    R(zip_source_free, 1)                         \
    X(zip_source_function_create, 3)              \
    X(zip_source_keep, 1)                         \
    X(zip_source_open, 1)                         \
    X(zip_source_read, 3)                         \
    X(zip_source_seek, 3)                         \
    X(zip_source_seek_compute_offset, 5)          \
    X(zip_source_tell, 1)                         \
    X(zip_source_zip, 6)                          \
    X(zip_stat_index, 4)                          \
    X(zip_stat_init, 1)                           \
    X(zip_strerror, 1)

// The list and zip.h must agree: each number is the parameter count the header declares, so
// zip_file_add has 4 for archive, name, source and flags. A libzip function newly called needs an
// entry here, under R when it releases something, as zip_source_free does. The 4 in the file name
// is the library's ABI number.
HX_OD_BINDING(Libzip, "libzip.so.4", HX_LIBZIP_ENTRIES, nullptr)
