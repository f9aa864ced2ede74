// The print system's library is loaded when a queue is first asked or a job
// sent, not at start: it and the libraries it brings (TLS, Kerberos, service
// discovery) are half of what the program would load before its login window
// shows. These definitions stand in for libcups' own and hand each call on.
// Should the library be missing, every call fails as a print system that does
// not answer, and the caller tells the clerk so.
#include <cups/cups.h>

#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>

namespace {

void *cupsLibrary() {
  static void *const handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

template <typename F> F *cupsFunction(const char *name) {
  void *const handle = cupsLibrary();
  return handle ? reinterpret_cast<F *>(dlsym(handle, name)) : nullptr;
}

} // namespace

// Each call is resolved once; a function the library lacks answers as the
// print system would when it cannot be reached.
#define TQ_CUPS_FORWARD(name, fallback, ...)                                                                 \
  static auto *const fn = cupsFunction<decltype(name)>(#name);                                               \
  if (!fn)                                                                                                   \
    return fallback;                                                                                         \
  return fn(__VA_ARGS__)

extern "C" {

ipp_status_t cupsLastError(void) {
  TQ_CUPS_FORWARD(cupsLastError, IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
}

const char *cupsLastErrorString(void) {
  TQ_CUPS_FORWARD(cupsLastErrorString, "打印系统的程序库 libcups.so.2 无法载入，请安装 libcups2");
}

ipp_t *cupsDoRequest(http_t *http, ipp_t *request, const char *resource) {
  static auto *const fn = cupsFunction<decltype(cupsDoRequest)>("cupsDoRequest");
  if (!fn) {
    ippDelete(request); // libcups frees the request it is handed, answered or not
    return nullptr;
  }
  return fn(http, request, resource);
}

int cupsAddOption(const char *name, const char *value, int num_options, cups_option_t **options) {
  TQ_CUPS_FORWARD(cupsAddOption, num_options, name, value, num_options, options);
}

void cupsFreeOptions(int num_options, cups_option_t *options) {
  static auto *const fn = cupsFunction<decltype(cupsFreeOptions)>("cupsFreeOptions");
  if (fn)
    fn(num_options, options);
}

int cupsPrintFile2(http_t *http, const char *name, const char *filename, const char *title, int num_options,
                   cups_option_t *options) {
  TQ_CUPS_FORWARD(cupsPrintFile2, 0, http, name, filename, title, num_options, options);
}

http_uri_status_t httpAssembleURIf(http_uri_coding_t encoding, char *uri, int urilen, const char *scheme,
                                   const char *username, const char *host, int port, const char *resourcef,
                                   ...) {
  char resource[1024];
  va_list ap;
  va_start(ap, resourcef);
  const int n = vsnprintf(resource, sizeof resource, resourcef, ap);
  va_end(ap);
  if (n < 0 || size_t(n) >= sizeof resource) {
    if (uri && urilen > 0)
      *uri = '\0';
    return HTTP_URI_STATUS_OVERFLOW;
  }
  TQ_CUPS_FORWARD(httpAssembleURI, HTTP_URI_STATUS_BAD_ARGUMENTS, encoding, uri, urilen, scheme, username,
                  host, port, resource);
}

int ippPort(void) {
  TQ_CUPS_FORWARD(ippPort, 631);
}

ipp_t *ippNewRequest(ipp_op_t op) {
  TQ_CUPS_FORWARD(ippNewRequest, nullptr, op);
}

void ippDelete(ipp_t *ipp) {
  static auto *const fn = cupsFunction<decltype(ippDelete)>("ippDelete");
  if (fn)
    fn(ipp);
}

ipp_attribute_t *ippAddString(ipp_t *ipp, ipp_tag_t group, ipp_tag_t value_tag, const char *name,
                              const char *language, const char *value) {
  TQ_CUPS_FORWARD(ippAddString, nullptr, ipp, group, value_tag, name, language, value);
}

ipp_attribute_t *ippAddStrings(ipp_t *ipp, ipp_tag_t group, ipp_tag_t value_tag, const char *name,
                               int num_values, const char *language, const char *const *values) {
  TQ_CUPS_FORWARD(ippAddStrings, nullptr, ipp, group, value_tag, name, num_values, language, values);
}

ipp_attribute_t *ippFindAttribute(ipp_t *ipp, const char *name, ipp_tag_t value_tag) {
  TQ_CUPS_FORWARD(ippFindAttribute, nullptr, ipp, name, value_tag);
}

int ippGetBoolean(ipp_attribute_t *attr, int element) {
  TQ_CUPS_FORWARD(ippGetBoolean, 0, attr, element);
}

const char *ippGetString(ipp_attribute_t *attr, int element, const char **language) {
  TQ_CUPS_FORWARD(ippGetString, nullptr, attr, element, language);
}

} // extern "C"
