// WMI through COM: one locator and service per connection, values converted by the property's
// CIM type so that widths and signedness survive (64-bit integers arrive as text, unsigned
// 16/32-bit ones in signed variants).
#define _WIN32_DCOM
#include <objbase.h>
#include <oleauto.h>
#include <wbemidl.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "platform/windows/windows_services.h"
#include "lib/text.h"

namespace halvex::platform::windows_impl {

namespace {

// Hardware queries answer in well under a second; a few classes take a few seconds when their
// provider first loads.
constexpr std::chrono::seconds kQueryDeadline{30};
constexpr long kRowWaitMs = 1000;

// Threads that are not ours (the command line's main thread, a test's) get COM for the rest of
// their life, released at their end; the pool's workers initialise it in their loop.
struct ComThread {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  ~ComThread() {
    if (SUCCEEDED(hr)) CoUninitialize();
  }
};

HRESULT com_for_this_thread() {
  static std::once_flag mta;
  std::call_once(mta, [] {
    // Connections are kept across calls (the sampler's) and used from whichever worker runs the
    // next one; they live in the multithreaded apartment, which this keeps for the process's life
    // even when the thread that made them has ended.
    CO_MTA_USAGE_COOKIE cookie = nullptr;
    (void)CoIncrementMTAUsage(&cookie);
  });
  APTTYPE type;
  APTTYPEQUALIFIER qualifier;
  bool initialised = SUCCEEDED(CoGetApartmentType(&type, &qualifier)) && qualifier != APTTYPEQUALIFIER_IMPLICIT_MTA;
  if (!initialised) {
    thread_local ComThread com;
    // A thread already in a single-threaded apartment can still use WMI.
    if (FAILED(com.hr) && com.hr != RPC_E_CHANGED_MODE) return com.hr;
  }
  static std::once_flag security;
  std::call_once(security, [] {
    // Fails harmlessly when the host already set the process's security (RPC_E_TOO_LATE).
    CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                         EOAC_NONE, nullptr);
  });
  return S_OK;
}

template <class T>
struct ComPtr {
  T* p = nullptr;
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p) p->Release();
  }
  T** out() { return &p; }
  T* operator->() const { return p; }
};

struct Bstr {
  BSTR b;
  explicit Bstr(std::string_view s) : b(SysAllocString(widen(s).c_str())) {}
  ~Bstr() { SysFreeString(b); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
};

struct Variant {
  VARIANT v;
  Variant() { VariantInit(&v); }
  ~Variant() { VariantClear(&v); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
};

struct WbemText {
  HRESULT code;
  const char* text;
};
// WMI's own codes have no system message text; these are the words its tools use.
constexpr WbemText kWbemTexts[] = {
    {static_cast<HRESULT>(WBEM_E_FAILED), "Generic failure"},
    {static_cast<HRESULT>(WBEM_E_NOT_FOUND), "Not found"},
    {static_cast<HRESULT>(WBEM_E_ACCESS_DENIED), "Access denied"},
    {static_cast<HRESULT>(WBEM_E_PROVIDER_FAILURE), "Provider failure"},
    {static_cast<HRESULT>(WBEM_E_TYPE_MISMATCH), "Type mismatch"},
    {static_cast<HRESULT>(WBEM_E_OUT_OF_MEMORY), "Out of memory"},
    {static_cast<HRESULT>(WBEM_E_INVALID_NAMESPACE), "Invalid namespace"},
    {static_cast<HRESULT>(WBEM_E_INVALID_CLASS), "Invalid class"},
    {static_cast<HRESULT>(WBEM_E_INVALID_PARAMETER), "Invalid parameter"},
    {static_cast<HRESULT>(WBEM_E_NOT_SUPPORTED), "Not supported"},
    {static_cast<HRESULT>(WBEM_E_INVALID_QUERY), "Invalid query"},
    {static_cast<HRESULT>(WBEM_E_INVALID_QUERY_TYPE), "Invalid query type"},
    {static_cast<HRESULT>(WBEM_E_SHUTTING_DOWN), "Shutting down"},
    {static_cast<HRESULT>(WBEM_E_TIMED_OUT), "Timed out"},
    {static_cast<HRESULT>(WBEM_E_QUOTA_VIOLATION), "Quota violation"},
};

std::string hresult_text(HRESULT hr) {
  std::string text;
  for (const auto& t : kWbemTexts)
    if (t.code == hr) text = t.text;
  if (text.empty()) {
    text = win_message(static_cast<DWORD>(hr));
    // win_message appends a decimal code; WMI codes read better in hexadecimal.
    text = text.substr(0, text.rfind(" (os error "));
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(static_cast<uint32_t>(hr)));
  return text + " (" + hex + ")";
}

// Any integer variant (or decimal text, as WMI sends 64-bit values) as raw 64 bits.
std::optional<uint64_t> integer_bits(const VARIANT& v) {
  switch (v.vt) {
    case VT_I1: return static_cast<uint64_t>(static_cast<int64_t>(v.cVal));
    case VT_I2: return static_cast<uint64_t>(static_cast<int64_t>(v.iVal));
    case VT_I4: return static_cast<uint64_t>(static_cast<int64_t>(v.lVal));
    case VT_INT: return static_cast<uint64_t>(static_cast<int64_t>(v.intVal));
    case VT_I8: return static_cast<uint64_t>(v.llVal);
    case VT_UI1: return v.bVal;
    case VT_UI2: return v.uiVal;
    case VT_UI4: return v.ulVal;
    case VT_UINT: return v.uintVal;
    case VT_UI8: return v.ullVal;
    case VT_BOOL: return v.boolVal != VARIANT_FALSE ? 1 : 0;
    case VT_BSTR: {
      if (!v.bstrVal) return std::nullopt;
      std::string s = narrow(std::wstring_view(v.bstrVal, SysStringLen(v.bstrVal)));
      const char* b = s.data();
      const char* e = b + s.size();
      if (b != e && *b == '-') {
        int64_t x = 0;
        auto [p, ec] = std::from_chars(b, e, x);
        if (ec != std::errc() || p != e) return std::nullopt;
        return static_cast<uint64_t>(x);
      }
      uint64_t x = 0;
      auto [p, ec] = std::from_chars(b, e, x);
      if (ec != std::errc() || p != e) return std::nullopt;
      return x;
    }
    default: return std::nullopt;
  }
}

std::optional<double> real_value(const VARIANT& v) {
  if (v.vt == VT_R4) return v.fltVal;
  if (v.vt == VT_R8) return v.dblVal;
  if (v.vt == VT_BSTR && v.bstrVal) {
    std::string s = narrow(std::wstring_view(v.bstrVal, SysStringLen(v.bstrVal)));
    double x = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
    if (ec == std::errc() && p == s.data() + s.size()) return x;
    return std::nullopt;
  }
  if (auto i = integer_bits(v)) return static_cast<double>(static_cast<int64_t>(*i));
  return std::nullopt;
}

// When the property reports no CIM type, the variant's own type decides.
CIMTYPE cim_of_variant(VARTYPE vt) {
  switch (vt) {
    case VT_BOOL: return CIM_BOOLEAN;
    case VT_I1: return CIM_SINT8;
    case VT_I2: return CIM_SINT16;
    case VT_I4:
    case VT_INT: return CIM_SINT32;
    case VT_I8: return CIM_SINT64;
    case VT_UI1: return CIM_UINT8;
    case VT_UI2: return CIM_UINT16;
    case VT_UI4:
    case VT_UINT: return CIM_UINT32;
    case VT_UI8: return CIM_UINT64;
    case VT_R4: return CIM_REAL32;
    case VT_R8: return CIM_REAL64;
    case VT_BSTR: return CIM_STRING;
    default: return CIM_EMPTY;
  }
}

WmiValue scalar_value(const VARIANT& v, CIMTYPE cim) {
  if (v.vt == VT_EMPTY || v.vt == VT_NULL) return {};
  if (cim == CIM_EMPTY || cim == CIM_ILLEGAL) cim = cim_of_variant(v.vt);
  auto bits = [&] { return integer_bits(v); };
  switch (cim) {
    case CIM_BOOLEAN:
      if (v.vt == VT_BOOL) return v.boolVal != VARIANT_FALSE;
      return {};
    case CIM_SINT8:
      if (auto b = bits()) return static_cast<int8_t>(*b);
      return {};
    case CIM_SINT16:
      if (auto b = bits()) return static_cast<int16_t>(*b);
      return {};
    case CIM_SINT32:
      if (auto b = bits()) return static_cast<int32_t>(*b);
      return {};
    case CIM_SINT64:
      if (auto b = bits()) return static_cast<int64_t>(*b);
      return {};
    case CIM_UINT8:
      if (auto b = bits()) return static_cast<uint8_t>(*b);
      return {};
    case CIM_UINT16:
      if (auto b = bits()) return static_cast<uint16_t>(*b);
      return {};
    case CIM_UINT32:
      if (auto b = bits()) return static_cast<uint32_t>(*b);
      return {};
    case CIM_UINT64:
      if (auto b = bits()) return static_cast<uint64_t>(*b);
      return {};
    case CIM_REAL32:
      if (auto r = real_value(v)) return static_cast<float>(*r);
      return {};
    case CIM_REAL64:
      if (auto r = real_value(v)) return *r;
      return {};
    case CIM_CHAR16:
      if (auto b = bits()) return narrow(std::wstring(1, static_cast<wchar_t>(*b)));
      return {};
    case CIM_STRING:
    case CIM_DATETIME:
    case CIM_REFERENCE:
      if (v.vt == VT_BSTR && v.bstrVal) return narrow(std::wstring_view(v.bstrVal, SysStringLen(v.bstrVal)));
      return {};
    default: return {};  // embedded objects are not used by any caller
  }
}

WmiValue array_value(const VARIANT& v, CIMTYPE element) {
  if (!(v.vt & VT_ARRAY) || !v.parray) return {};
  SAFEARRAY* sa = v.parray;
  if (SafeArrayGetDim(sa) != 1) return {};
  VARTYPE vt = static_cast<VARTYPE>(v.vt & ~VT_ARRAY);
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(sa, 1, &lo);
  SafeArrayGetUBound(sa, 1, &hi);
  WmiArray out;
  for (LONG i = lo; i <= hi; ++i) {
    Variant item;
    HRESULT hr;
    if (vt == VT_VARIANT) {
      hr = SafeArrayGetElement(sa, &i, &item.v);
    } else {
      // Every scalar member of the variant starts at the same address; BSTRs come back as copies.
      hr = SafeArrayGetElement(sa, &i, &item.v.llVal);
      if (SUCCEEDED(hr)) item.v.vt = vt;
    }
    out.push_back(SUCCEEDED(hr) ? scalar_value(item.v, element) : WmiValue{});
  }
  return out;
}

WmiValue to_wmi_value(const VARIANT& v, CIMTYPE cim) {
  if (v.vt & VT_ARRAY) return array_value(v, cim & ~CIM_FLAG_ARRAY);
  if (cim & CIM_FLAG_ARRAY) return {};
  return scalar_value(v, cim);
}

// The property names of "SELECT a, b FROM ..." as spelled; empty for "SELECT *" (all properties).
std::vector<std::string> selected_properties(std::string_view wql) {
  std::vector<std::string> names;
  auto s = text::trim_ascii(wql);
  if (s.size() < 7 || !text::iequals(s.substr(0, 6), "select")) return names;
  s.remove_prefix(6);
  size_t from = std::string_view::npos;
  for (size_t i = 0; i + 6 <= s.size(); ++i)
    if ((s[i] == ' ' || s[i] == '\t') && text::iequals(s.substr(i + 1, 4), "from") &&
        (i + 5 == s.size() || s[i + 5] == ' ' || s[i + 5] == '\t')) {
      from = i;
      break;
    }
  if (from == std::string_view::npos) return names;
  auto list = s.substr(0, from);
  while (!list.empty()) {
    size_t comma = list.find(',');
    auto name = text::trim_ascii(list.substr(0, comma));
    if (name == "*") return {};
    if (!name.empty()) names.emplace_back(name);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return names;
}

class WinWmi final : public WmiConnection {
 public:
  WinWmi(IWbemLocator* locator, IWbemServices* services) : locator_(locator), services_(services) {}
  ~WinWmi() override {
    services_->Release();
    locator_->Release();
  }
  WinWmi(const WinWmi&) = delete;
  WinWmi& operator=(const WinWmi&) = delete;

  Result<std::vector<WmiRow>> query(std::string_view wql) override {
    Bstr language("WQL"), text(wql);
    ComPtr<IEnumWbemClassObject> rows;
    HRESULT hr = services_->ExecQuery(language.b, text.b, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                      nullptr, rows.out());
    if (FAILED(hr)) return fail("WMI query failed: " + hresult_text(hr));
    CoSetProxyBlanket(rows.p, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                      RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    auto names = selected_properties(wql);
    std::vector<WmiRow> out;
    // A provider that hangs must not hold the command for ever: rows are awaited in short slices
    // up to one deadline for the whole query. WBEM_S_TIMEDOUT is a success code with no row: it
    // means "not yet", never "no more rows".
    auto deadline = std::chrono::steady_clock::now() + kQueryDeadline;
    for (;;) {
      ComPtr<IWbemClassObject> obj;
      ULONG got = 0;
      hr = rows->Next(kRowWaitMs, 1, obj.out(), &got);
      if (FAILED(hr)) return fail("WMI query failed: " + hresult_text(hr));
      if (hr == static_cast<HRESULT>(WBEM_S_TIMEDOUT) && got == 0) {
        if (std::chrono::steady_clock::now() >= deadline)
          return fail("WMI query failed: no answer within " + std::to_string(kQueryDeadline.count()) + " s");
        continue;
      }
      if (got == 0) break;
      out.push_back(names.empty() ? all_properties(obj.p) : named_properties(obj.p, names));
    }
    return out;
  }

 private:
  static WmiRow named_properties(IWbemClassObject* obj, const std::vector<std::string>& names) {
    WmiRow row;
    for (const auto& name : names) {
      Variant v;
      CIMTYPE cim = CIM_EMPTY;
      auto wname = widen(name);
      // A property the class lacks reads as absent, as a null one does.
      if (SUCCEEDED(obj->Get(wname.c_str(), 0, &v.v, &cim, nullptr))) row.props[name] = to_wmi_value(v.v, cim);
      else row.props[name] = WmiValue{};
    }
    return row;
  }

  static WmiRow all_properties(IWbemClassObject* obj) {
    WmiRow row;
    if (FAILED(obj->BeginEnumeration(WBEM_FLAG_NONSYSTEM_ONLY))) return row;
    for (;;) {
      BSTR name = nullptr;
      Variant v;
      CIMTYPE cim = CIM_EMPTY;
      if (obj->Next(0, &name, &v.v, &cim, nullptr) != WBEM_S_NO_ERROR) break;
      row.props[narrow(std::wstring_view(name, SysStringLen(name)))] = to_wmi_value(v.v, cim);
      SysFreeString(name);
    }
    obj->EndEnumeration();
    return row;
  }

  IWbemLocator* locator_;
  IWbemServices* services_;
};

}  // namespace

Result<std::unique_ptr<WmiConnection>> wmi_connect(std::string_view ns) {
  auto failed = [&](HRESULT hr) { return fail("WMI connect to " + std::string(ns) + " failed: " + hresult_text(hr)); };
  HRESULT hr = com_for_this_thread();
  if (FAILED(hr)) return failed(hr);
  IWbemLocator* locator = nullptr;
  hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                        reinterpret_cast<void**>(&locator));
  if (FAILED(hr)) return failed(hr);
  Bstr path(ns);
  IWbemServices* services = nullptr;
  // Without this flag a connection to an unresponsive WMI service can wait indefinitely; with it
  // the call gives up after at most two minutes.
  hr = locator->ConnectServer(path.b, nullptr, nullptr, nullptr, WBEM_FLAG_CONNECT_USE_MAX_WAIT, nullptr, nullptr,
                              &services);
  if (FAILED(hr)) {
    locator->Release();
    return failed(hr);
  }
  hr = CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                         RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  if (FAILED(hr)) {
    services->Release();
    locator->Release();
    return failed(hr);
  }
  return std::unique_ptr<WmiConnection>(new WinWmi(locator, services));
}

}  // namespace halvex::platform::windows_impl
