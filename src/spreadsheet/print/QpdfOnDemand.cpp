#include "spreadsheet/print/dxPSPdf.h"

#include "common/system/OnDemandLibrary.h"

// The forwarders below stand in for these functions inside the executable:
// their declarations must not ask for the library's exported visibility.
#include <qpdf/DLL.h>
#undef QPDF_DLL
#define QPDF_DLL
#include <qpdf/qpdf-c.h>

// The entry points of qpdf the PDF export calls; the library is loaded at the
// first export (most sessions never export).
#define HX_LIBQPDF_ENTRIES(X, R)              \
    X(qpdf_init, 0)                           \
    R(qpdf_cleanup, 1)                        \
    X(qpdf_silence_errors, 1)                 \
    X(qpdf_set_suppress_warnings, 2)          \
    X(qpdf_has_error, 1)                      \
    X(qpdf_get_error, 1)                      \
    X(qpdf_get_error_full_text, 2)            \
    X(qpdf_get_error_code, 2)                 \
    X(qpdf_get_error_message_detail, 2)       \
    X(qpdf_read_memory, 5)                    \
    X(qpdf_read, 3)                           \
    X(qpdf_get_trailer, 1)                    \
    X(qpdf_oh_get_key, 3)                     \
    X(qpdf_oh_is_dictionary, 2)               \
    X(qpdf_oh_new_dictionary, 1)              \
    X(qpdf_oh_new_binary_string, 3)           \
    X(qpdf_oh_replace_key, 4)                 \
    X(qpdf_make_indirect_object, 2)           \
    X(qpdf_init_write_memory, 1)              \
    X(qpdf_init_write, 2)                     \
    X(qpdf_set_compress_streams, 2)           \
    X(qpdf_set_r6_encryption_parameters2, 11) \
    X(qpdf_write, 1)                          \
    X(qpdf_register_progress_reporter, 3)     \
    X(qpdf_get_buffer_length, 1)              \
    X(qpdf_get_buffer, 1)

HX_OD_BINDING(Libqpdf, "libqpdf.so.29", HX_LIBQPDF_ENTRIES, nullptr)
