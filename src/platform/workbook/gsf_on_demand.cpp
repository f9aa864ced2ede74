// The compound-file writer's library is loaded when a workbook is first
// written, not at start: it and the libraries it brings (GIO, GObject, XML)
// would load before the login window shows. These definitions stand in for
// libgsf's own (and the two GObject calls its casts and releases need) and
// hand each call on. Should the library be missing, each call fails as a
// write that failed, and the caller tells the clerk so.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <dlfcn.h>

namespace {

void *gsfLibrary() {
  static void *const handle = dlopen("libgsf-1.so.114", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

// GObject's calls are found through the library, which links it.
template <typename F> F *gsfFunction(const char *name) {
  void *const handle = gsfLibrary();
  return handle ? reinterpret_cast<F *>(dlsym(handle, name)) : nullptr;
}

} // namespace

#define TQ_GSF_FORWARD(name, fallback, ...)                                                                  \
  static auto *const fn = gsfFunction<decltype(name)>(#name);                                                \
  if (!fn)                                                                                                   \
    return fallback;                                                                                         \
  return fn(__VA_ARGS__)

extern "C" {

void gsf_init(void) {
  static auto *const fn = gsfFunction<decltype(gsf_init)>("gsf_init");
  if (fn)
    fn();
}

GsfOutfile *gsf_outfile_msole_new(GsfOutput *sink) {
  TQ_GSF_FORWARD(gsf_outfile_msole_new, nullptr, sink);
}

GsfOutput *gsf_outfile_new_child(GsfOutfile *outfile, char const *name, gboolean is_dir) {
  TQ_GSF_FORWARD(gsf_outfile_new_child, nullptr, outfile, name, is_dir);
}

gboolean gsf_output_write(GsfOutput *output, size_t num_bytes, guint8 const *data) {
  TQ_GSF_FORWARD(gsf_output_write, FALSE, output, num_bytes, data);
}

gboolean gsf_output_close(GsfOutput *output) {
  TQ_GSF_FORWARD(gsf_output_close, FALSE, output);
}

gsf_off_t gsf_output_size(GsfOutput *output) {
  TQ_GSF_FORWARD(gsf_output_size, 0, output);
}

GType gsf_output_get_type(void) {
  TQ_GSF_FORWARD(gsf_output_get_type, 0);
}

GType gsf_output_memory_get_type(void) {
  TQ_GSF_FORWARD(gsf_output_memory_get_type, 0);
}

GsfOutput *gsf_output_memory_new(void) {
  TQ_GSF_FORWARD(gsf_output_memory_new, nullptr);
}

const guint8 *gsf_output_memory_get_bytes(GsfOutputMemory *mem) {
  TQ_GSF_FORWARD(gsf_output_memory_get_bytes, nullptr, mem);
}

GsfOutput *gsf_output_stdio_new_FILE(char const *filename, FILE *file, gboolean keep_open) {
  TQ_GSF_FORWARD(gsf_output_stdio_new_FILE, nullptr, filename, file, keep_open);
}

void g_object_unref(gpointer object) {
  static auto *const fn = gsfFunction<decltype(g_object_unref)>("g_object_unref");
  if (fn && object)
    fn(object);
}

GTypeInstance *g_type_check_instance_cast(GTypeInstance *instance, GType iface_type) {
  TQ_GSF_FORWARD(g_type_check_instance_cast, instance, instance, iface_type);
}

} // extern "C"
