// The compound-file writer's library, opened when a workbook is first written
// (it brings GIO, GObject and XML with it); the two GObject calls its casts
// and releases need stand in here as well. Should it be missing, each call
// fails as a write that failed, and the caller tells the clerk so.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "platform/on_demand_library.h"
#include "platform/workbook/compound_file.h"

namespace {
// GObject's calls are found through the library, which links it.
constexpr const char *kGsf = tq::workbook::CompoundFile::kLibrary;
} // namespace

extern "C" {

void gsf_init(void) {
  TQ_ON_DEMAND_CALL(kGsf, gsf_init);
}

GsfOutfile *gsf_outfile_msole_new(GsfOutput *sink) {
  TQ_ON_DEMAND_FORWARD(kGsf, gsf_outfile_msole_new, nullptr, sink);
}

GsfOutput *gsf_outfile_new_child(GsfOutfile *outfile, char const *name, gboolean is_dir) {
  TQ_ON_DEMAND_FORWARD(kGsf, gsf_outfile_new_child, nullptr, outfile, name, is_dir);
}

gboolean gsf_output_write(GsfOutput *output, size_t num_bytes, guint8 const *data) {
  TQ_ON_DEMAND_FORWARD(kGsf, gsf_output_write, FALSE, output, num_bytes, data);
}

gboolean gsf_output_close(GsfOutput *output) {
  TQ_ON_DEMAND_FORWARD(kGsf, gsf_output_close, FALSE, output);
}

gsf_off_t gsf_output_size(GsfOutput *output) {
  TQ_ON_DEMAND_FORWARD(kGsf, gsf_output_size, 0, output);
}

GType gsf_output_get_type(void) {
  TQ_ON_DEMAND_FORWARD(kGsf, gsf_output_get_type, 0);
}

GType gsf_output_memory_get_type(void) {
  TQ_ON_DEMAND_FORWARD(kGsf, gsf_output_memory_get_type, 0);
}

GsfOutput *gsf_output_memory_new(void) {
  TQ_ON_DEMAND_FORWARD(kGsf, gsf_output_memory_new, nullptr);
}

const guint8 *gsf_output_memory_get_bytes(GsfOutputMemory *mem) {
  TQ_ON_DEMAND_FORWARD(kGsf, gsf_output_memory_get_bytes, nullptr, mem);
}

GsfOutput *gsf_output_stdio_new_FILE(char const *filename, FILE *file, gboolean keep_open) {
  TQ_ON_DEMAND_FORWARD(kGsf, gsf_output_stdio_new_FILE, nullptr, filename, file, keep_open);
}

void g_object_unref(gpointer object) {
  if (!object)
    return;
  TQ_ON_DEMAND_CALL(kGsf, g_object_unref, object);
}

GTypeInstance *g_type_check_instance_cast(GTypeInstance *instance, GType iface_type) {
  TQ_ON_DEMAND_FORWARD(kGsf, g_type_check_instance_cast, instance, instance, iface_type);
}

} // extern "C"
