// The print system's library, opened when a queue is first asked or a job
// sent (it brings TLS, Kerberos and service discovery with it). Should it be
// missing, every call fails as a print system that does not answer, and the
// caller tells the clerk so.
#include <cups/cups.h>

#include "platform/on_demand_library.h"
#include <cstdarg>
#include <cstdio>

namespace {
// Functions found lacking are recorded under this exact text, so a question about what libcups
// lacks has to be asked with the same name.
constexpr char kCups[] = "libcups.so.2";
}

extern "C" {

ipp_status_t cupsLastError(void) {
  TQ_ON_DEMAND_FORWARD(kCups, cupsLastError, IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
}

const char *cupsLastErrorString(void) {
  TQ_ON_DEMAND_FORWARD(kCups, cupsLastErrorString, "打印系统的程序库 libcups.so.2 无法载入，请安装 libcups2");
}

ipp_t *cupsDoRequest(http_t *http, ipp_t *request, const char *resource) {
  static auto *const fn =
      reinterpret_cast<decltype(&cupsDoRequest)>(tq::platform::onDemandSymbol(kCups, "cupsDoRequest"));
  // Written out rather than through the macro because the request must be freed before the
  // fallback is returned. Without the library ippNewRequest gave null and ippDelete does nothing.
  if (!fn) {
    ippDelete(request); // libcups frees the request it is handed, answered or not
    return nullptr;
  }
  return fn(http, request, resource);
}

int cupsAddOption(const char *name, const char *value, int num_options, cups_option_t **options) {
  // The result is the new count of options, so the fallback hands back the old one: 2 stay 2 and
  // the array is untouched.
  TQ_ON_DEMAND_FORWARD(kCups, cupsAddOption, num_options, name, value, num_options, options);
}

void cupsFreeOptions(int num_options, cups_option_t *options) {
  TQ_ON_DEMAND_CALL(kCups, cupsFreeOptions, num_options, options);
}

int cupsPrintFile2(http_t *http, const char *name, const char *filename, const char *title, int num_options,
                   cups_option_t *options) {
  // Real job ids are above 0, so 0 tells the caller that no job was made.
  TQ_ON_DEMAND_FORWARD(kCups, cupsPrintFile2, 0, http, name, filename, title, num_options, options);
}

http_uri_status_t httpAssembleURIf(http_uri_coding_t encoding, char *uri, int urilen, const char *scheme,
                                   const char *username, const char *host, int port, const char *resourcef,
                                   ...) {
  // A `...` cannot be handed on to another variadic function, so the resource is formatted here
  // and the call goes to httpAssembleURI, which takes it finished.
  char resource[1024];
  va_list ap;
  va_start(ap, resourcef);
  const int n = vsnprintf(resource, sizeof resource, resourcef, ap);
  va_end(ap);
  // vsnprintf returns the full length wanted, without the terminator: 1023 fits, 1024 is refused,
  // since a cut resource would name something else.
  if (n < 0 || size_t(n) >= sizeof resource) {
    if (uri && urilen > 0)
      *uri = '\0';
    return HTTP_URI_STATUS_OVERFLOW;
  }
  TQ_ON_DEMAND_FORWARD(kCups, httpAssembleURI, HTTP_URI_STATUS_BAD_ARGUMENTS, encoding, uri, urilen, scheme,
                       username, host, port, resource);
}

int ippPort(void) {
  TQ_ON_DEMAND_FORWARD(kCups, ippPort, 631);
}

ipp_t *ippNewRequest(ipp_op_t op) {
  TQ_ON_DEMAND_FORWARD(kCups, ippNewRequest, nullptr, op);
}

void ippDelete(ipp_t *ipp) {
  TQ_ON_DEMAND_CALL(kCups, ippDelete, ipp);
}

ipp_attribute_t *ippAddString(ipp_t *ipp, ipp_tag_t group, ipp_tag_t value_tag, const char *name,
                              const char *language, const char *value) {
  TQ_ON_DEMAND_FORWARD(kCups, ippAddString, nullptr, ipp, group, value_tag, name, language, value);
}

ipp_attribute_t *ippAddStrings(ipp_t *ipp, ipp_tag_t group, ipp_tag_t value_tag, const char *name,
                               int num_values, const char *language, const char *const *values) {
  TQ_ON_DEMAND_FORWARD(kCups, ippAddStrings, nullptr, ipp, group, value_tag, name, num_values, language,
                       values);
}

ipp_attribute_t *ippFindAttribute(ipp_t *ipp, const char *name, ipp_tag_t value_tag) {
  TQ_ON_DEMAND_FORWARD(kCups, ippFindAttribute, nullptr, ipp, name, value_tag);
}

int ippGetBoolean(ipp_attribute_t *attr, int element) {
  // The fallback reads the same as an attribute that holds false.
  TQ_ON_DEMAND_FORWARD(kCups, ippGetBoolean, 0, attr, element);
}

const char *ippGetString(ipp_attribute_t *attr, int element, const char **language) {
  TQ_ON_DEMAND_FORWARD(kCups, ippGetString, nullptr, attr, element, language);
}

} // extern "C"
