/*
 * Converts recorded sessions to and from JSON. Frames and summaries each have a to_json and
 * from_json pair, and stutter causes are stored by name through kStutterCauseNames. For the page's
 * compact form, to_columns_json builds a value with five per-frame columns plus the full stutter
 * frames, while to_columns_json_text writes the same members in the same order straight into a
 * string through TextOut. Reading goes through parse_session_data, which tries read_session_quick
 * first and otherwise uses read_session_exact, a SAX reader that decodes the frames one at a time
 * instead of keeping them as JSON.
 */
#include "commands/session/session_data.h"

#include <charconv>
#include <cmath>
#include <exception>

namespace halvex::session {

// The cause's enum value indexes kStutterCauseNames and cause_from_name casts the index back, so
// the enum and the table must list causes in the same order.
std::string_view cause_name(StutterCause c) { return kStutterCauseNames[static_cast<size_t>(c)]; }

// Linear search over the table; an unknown name gives nullopt, which from_json turns into a decode
// error.
std::optional<StutterCause> cause_from_name(std::string_view name) {
  for (size_t i = 0; i < kStutterCauseNames.size(); ++i)
    if (kStutterCauseNames[i] == name) return static_cast<StutterCause>(i);
  return std::nullopt;
}

namespace {

// A record's members appended in its key order. The keys are distinct by construction, so the
// ordered map's search on every insert (quadratic in the key count, per frame) is skipped.
class Members {
 public:
  // list_ refers into json_'s own object storage, so add must not be called after take moves json_
  // out; reserving n slots lets a record of n keys be appended without reallocation.
  explicit Members(size_t n) : json_(Json::object()), list_(json_.get_ref<Json::object_t&>()) { list_.reserve(n); }
  Members& add(const char* key, Json value) {
    // Appending through the underlying container skips the duplicate-key search, so a key added
    // twice would appear twice in the output.
    list_.Container::emplace_back(key, std::move(value));
    return *this;
  }
  Json take() { return std::move(json_); }

 private:
  Json json_;
  Json::object_t& list_;
};

}  // namespace

// Seventeen members, the count reserved; this key order is the order stored in files and the one
// frame_members_text writes.
Json SessionFrame::to_json() const {
  return Members(17)
      .add("timestamp_ms", timestamp_ms)
      .add("elapsed_ms", elapsed_ms)
      .add("frame_time_ms", frame_time_ms)
      .add("cpu_pct", f32_json(cpu_pct))
      .add("gpu_pct", opt_json(gpu_pct))
      .add("ram_pct", f32_json(ram_pct))
      .add("ram_used_mb", ram_used_mb)
      .add("gpu_vram_used_mb", opt_json(gpu_vram_used_mb))
      .add("cpu_temp", opt_json(cpu_temp))
      .add("gpu_temp", opt_json(gpu_temp))
      .add("disk_read_mbps", f32_json(disk_read_mbps))
      .add("disk_write_mbps", f32_json(disk_write_mbps))
      .add("nvme_temp", opt_json(nvme_temp))
      .add("pagefile_mb", pagefile_mb)
      .add("is_stutter", is_stutter)
      .add("stutter_cause", cause_name(stutter_cause))
      .add("stutter_reason", opt_json(stutter_reason))
      .take();
}

SessionFrame SessionFrame::from_json(const Json& j) {
  expect_object(j, "struct SessionFrame");
  SessionFrame f;
  f.timestamp_ms = field<uint64_t>(j, "timestamp_ms");
  f.elapsed_ms = field<uint64_t>(j, "elapsed_ms");
  f.frame_time_ms = field<uint64_t>(j, "frame_time_ms");
  f.cpu_pct = field<float>(j, "cpu_pct");
  f.gpu_pct = field<std::optional<float>>(j, "gpu_pct");
  f.ram_pct = field<float>(j, "ram_pct");
  f.ram_used_mb = field<uint64_t>(j, "ram_used_mb");
  f.gpu_vram_used_mb = field<std::optional<uint64_t>>(j, "gpu_vram_used_mb");
  f.cpu_temp = field<std::optional<float>>(j, "cpu_temp");
  f.gpu_temp = field<std::optional<float>>(j, "gpu_temp");
  f.disk_read_mbps = field<float>(j, "disk_read_mbps");
  f.disk_write_mbps = field<float>(j, "disk_write_mbps");
  f.nvme_temp = field<std::optional<float>>(j, "nvme_temp");
  f.pagefile_mb = field<uint64_t>(j, "pagefile_mb");
  f.is_stutter = field<bool>(j, "is_stutter");
  auto cause = field<std::string>(j, "stutter_cause");
  auto c = cause_from_name(cause);
  // The error names every known cause in table order, each in backquotes and separated by commas.
  if (!c) {
    std::string expected;
    for (auto n : kStutterCauseNames) expected += (expected.empty() ? "`" : ", `") + std::string(n) + "`";
    throw DecodeError("unknown variant `" + cause + "`, expected one of " + expected);
  }
  f.stutter_cause = *c;
  f.stutter_reason = field<std::optional<std::string>>(j, "stutter_reason");
  return f;
}

// info_text writes these same members in this same order; a member added here has to be added
// there too.
Json SessionInfo::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["started_at"] = started_at;
  j["ended_at"] = opt_json(ended_at);
  j["duration_ms"] = duration_ms;
  j["frame_count"] = frame_count;
  j["stutter_count"] = stutter_count;
  j["micro_stutter_count"] = micro_stutter_count;
  j["avg_cpu_pct"] = f32_json(avg_cpu_pct);
  j["avg_gpu_pct"] = f32_json(avg_gpu_pct);
  j["max_cpu_pct"] = f32_json(max_cpu_pct);
  j["max_gpu_pct"] = f32_json(max_gpu_pct);
  j["peak_ram_mb"] = peak_ram_mb;
  j["avg_frame_ms"] = f32_json(avg_frame_ms);
  j["p99_frame_ms"] = p99_frame_ms;
  j["jitter_ms"] = f32_json(jitter_ms);
  j["max_frame_ms"] = max_frame_ms;
  Json causes = Json::object();
  // Causes come out in the map's sorted key order.
  for (const auto& [name, count] : stutter_causes) causes[name] = count;
  j["stutter_causes"] = std::move(causes);
  j["peak_disk_read_mbps"] = f32_json(peak_disk_read_mbps);
  j["avg_nvme_temp"] = opt_json(avg_nvme_temp);
  return j;
}

SessionInfo SessionInfo::from_json(const Json& j) {
  expect_object(j, "struct SessionInfo");
  SessionInfo i;
  i.id = field<std::string>(j, "id");
  i.started_at = field<uint64_t>(j, "started_at");
  i.ended_at = field<std::optional<uint64_t>>(j, "ended_at");
  i.duration_ms = field<uint64_t>(j, "duration_ms");
  i.frame_count = field<uint64_t>(j, "frame_count");
  i.stutter_count = field<uint64_t>(j, "stutter_count");
  i.micro_stutter_count = field<uint64_t>(j, "micro_stutter_count");
  i.avg_cpu_pct = field<float>(j, "avg_cpu_pct");
  i.avg_gpu_pct = field<float>(j, "avg_gpu_pct");
  i.max_cpu_pct = field<float>(j, "max_cpu_pct");
  i.max_gpu_pct = field<float>(j, "max_gpu_pct");
  i.peak_ram_mb = field<uint64_t>(j, "peak_ram_mb");
  i.avg_frame_ms = field<float>(j, "avg_frame_ms");
  i.p99_frame_ms = field<uint64_t>(j, "p99_frame_ms");
  i.jitter_ms = field<float>(j, "jitter_ms");
  i.max_frame_ms = field<uint64_t>(j, "max_frame_ms");
  i.stutter_causes = field<std::map<std::string, uint64_t>>(j, "stutter_causes");
  i.peak_disk_read_mbps = field<float>(j, "peak_disk_read_mbps");
  i.avg_nvme_temp = field<std::optional<float>>(j, "avg_nvme_temp");
  return i;
}

// The array is reserved up front so pushing each frame never reallocates.
Json SessionData::to_json() const {
  Json j = Json::object();
  j["info"] = info.to_json();
  Json list = Json::array();
  auto& items = list.get_ref<Json::array_t&>();
  items.reserve(frames.size());
  for (const auto& f : frames) items.push_back(f.to_json());
  j["frames"] = std::move(list);
  return j;
}

// Each column array is indexed like frames; each entry of stutters is a flagged frame's full
// record with its frame index prepended, giving 18 members.
Json SessionData::to_columns_json() const {
  auto column = [&](auto value) {
    Json list = Json::array();
    auto& items = list.get_ref<Json::array_t&>();
    items.reserve(frames.size());
    for (const auto& f : frames) items.push_back(value(f));
    return list;
  };
  Json stutters = Json::array();
  for (size_t i = 0; i < frames.size(); ++i) {
    if (!frames[i].is_stutter) continue;
    Json frame = frames[i].to_json();
    Members m(18);
    m.add("index", static_cast<uint64_t>(i));
    // The values are moved out of the temporary frame record, which is dropped after the copy.
    for (auto& [key, value] : frame.get_ref<Json::object_t&>()) m.add(key.c_str(), std::move(value));
    stutters.push_back(m.take());
  }
  return Members(3)
      .add("info", info.to_json())
      .add("columns",
           Members(5)
               .add("elapsed_ms", column([](const SessionFrame& f) { return Json(f.elapsed_ms); }))
               .add("frame_time_ms", column([](const SessionFrame& f) { return Json(f.frame_time_ms); }))
               .add("cpu_pct", column([](const SessionFrame& f) { return f32_json(f.cpu_pct); }))
               .add("gpu_pct", column([](const SessionFrame& f) { return opt_json(f.gpu_pct); }))
               .add("disk_read_mbps", column([](const SessionFrame& f) { return f32_json(f.disk_read_mbps); }))
               .take())
      .add("stutters", std::move(stutters))
      .take();
}

namespace {

// Compact JSON written straight from the records, byte for byte the text the front doors make of
// their documents: numbers are printed by the JSON library's own routines, and texts other than
// plain ASCII are escaped by it.
class TextOut {
 public:
  explicit TextOut(size_t reserve) { s_.reserve(reserve); }
  std::string take() { return std::move(s_); }

  TextOut& raw(std::string_view t) {
    s_.append(t);
    return *this;
  }
  // 24 bytes hold the 20 digits of the largest uint64_t.
  TextOut& u64(uint64_t v) {
    char buf[24];
    s_.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    return *this;
  }
  // As f32_json stores it and the library prints it.
  TextOut& f32(float v) {
    // NaN and infinities have no JSON form and are written as null.
    if (!std::isfinite(v)) return raw("null");
    // An integral float below 2^24 is its own shortest text: the double is the float itself.
    double d = std::fabs(v) < 16777216.0f && v == std::trunc(v) ? static_cast<double>(v) : f32_double(v);
    char buf[64];
    s_.append(buf, nlohmann::detail::to_chars(buf, buf + sizeof buf, d));
    return *this;
  }
  template <class T>
  TextOut& opt(const std::optional<T>& v) {
    if (!v) return raw("null");
    if constexpr (std::is_same_v<T, float>) return f32(*v);
    else if constexpr (std::is_same_v<T, uint64_t>) return u64(*v);
    else return text(*v);
  }
  TextOut& boolean(bool b) { return raw(b ? "true" : "false"); }
  TextOut& text(std::string_view t) {
    bool plain = true;
    // Only printable ASCII without a quote or backslash is written as is; a text with a tab or a
    // non-ASCII letter goes through the library, which escapes it and replaces invalid UTF-8
    // instead of throwing.
    for (char c : t) plain = plain && c >= 0x20 && c != '"' && c != '\\' && static_cast<unsigned char>(c) < 0x80;
    if (!plain) return raw(Json(std::string(t)).dump(-1, ' ', false, Json::error_handler_t::replace));
    s_ += '"';
    s_.append(t);
    s_ += '"';
    return *this;
  }

 private:
  std::string s_;
};

// Writes the members of SessionInfo::to_json in its order, with no spaces between tokens.
void info_text(TextOut& o, const SessionInfo& i) {
  o.raw("{\"id\":").text(i.id);
  o.raw(",\"started_at\":").u64(i.started_at);
  o.raw(",\"ended_at\":").opt(i.ended_at);
  o.raw(",\"duration_ms\":").u64(i.duration_ms);
  o.raw(",\"frame_count\":").u64(i.frame_count);
  o.raw(",\"stutter_count\":").u64(i.stutter_count);
  o.raw(",\"micro_stutter_count\":").u64(i.micro_stutter_count);
  o.raw(",\"avg_cpu_pct\":").f32(i.avg_cpu_pct);
  o.raw(",\"avg_gpu_pct\":").f32(i.avg_gpu_pct);
  o.raw(",\"max_cpu_pct\":").f32(i.max_cpu_pct);
  o.raw(",\"max_gpu_pct\":").f32(i.max_gpu_pct);
  o.raw(",\"peak_ram_mb\":").u64(i.peak_ram_mb);
  o.raw(",\"avg_frame_ms\":").f32(i.avg_frame_ms);
  o.raw(",\"p99_frame_ms\":").u64(i.p99_frame_ms);
  o.raw(",\"jitter_ms\":").f32(i.jitter_ms);
  o.raw(",\"max_frame_ms\":").u64(i.max_frame_ms);
  // stutter_causes is a std::map, so the names come out sorted, as in the DOM output.
  o.raw(",\"stutter_causes\":{");
  bool first = true;
  for (const auto& [name, count] : i.stutter_causes) {
    if (!first) o.raw(",");
    first = false;
    o.text(name).raw(":").u64(count);
  }
  o.raw("},\"peak_disk_read_mbps\":").f32(i.peak_disk_read_mbps);
  o.raw(",\"avg_nvme_temp\":").opt(i.avg_nvme_temp);
  o.raw("}");
}

// A frame's members after the opening brace, in SessionFrame::to_json's order.
void frame_members_text(TextOut& o, const SessionFrame& f) {
  o.raw("\"timestamp_ms\":").u64(f.timestamp_ms);
  o.raw(",\"elapsed_ms\":").u64(f.elapsed_ms);
  o.raw(",\"frame_time_ms\":").u64(f.frame_time_ms);
  o.raw(",\"cpu_pct\":").f32(f.cpu_pct);
  o.raw(",\"gpu_pct\":").opt(f.gpu_pct);
  o.raw(",\"ram_pct\":").f32(f.ram_pct);
  o.raw(",\"ram_used_mb\":").u64(f.ram_used_mb);
  o.raw(",\"gpu_vram_used_mb\":").opt(f.gpu_vram_used_mb);
  o.raw(",\"cpu_temp\":").opt(f.cpu_temp);
  o.raw(",\"gpu_temp\":").opt(f.gpu_temp);
  o.raw(",\"disk_read_mbps\":").f32(f.disk_read_mbps);
  o.raw(",\"disk_write_mbps\":").f32(f.disk_write_mbps);
  o.raw(",\"nvme_temp\":").opt(f.nvme_temp);
  o.raw(",\"pagefile_mb\":").u64(f.pagefile_mb);
  o.raw(",\"is_stutter\":").boolean(f.is_stutter);
  o.raw(",\"stutter_cause\":").text(cause_name(f.stutter_cause));
  o.raw(",\"stutter_reason\":").opt(f.stutter_reason);
}

}  // namespace

// Builds the same document as to_columns_json directly in one string, without a Json value for
// every number.
std::string SessionData::to_columns_json_text() const {
  // About a dozen bytes per charted figure; the stutter frames are few.
  TextOut o(frames.size() * 64 + 1024);
  o.raw("{\"info\":");
  info_text(o, info);
  // Writes the key and then the array; keys after the first carry their own leading comma, and an
  // empty frames list gives an empty array.
  auto column = [&](const char* key, auto write) {
    o.raw(key).raw(":[");
    for (size_t i = 0; i < frames.size(); ++i) {
      if (i) o.raw(",");
      write(frames[i]);
    }
    o.raw("]");
  };
  o.raw(",\"columns\":{");
  column("\"elapsed_ms\"", [&](const SessionFrame& f) { o.u64(f.elapsed_ms); });
  column(",\"frame_time_ms\"", [&](const SessionFrame& f) { o.u64(f.frame_time_ms); });
  column(",\"cpu_pct\"", [&](const SessionFrame& f) { o.f32(f.cpu_pct); });
  column(",\"gpu_pct\"", [&](const SessionFrame& f) { o.opt(f.gpu_pct); });
  column(",\"disk_read_mbps\"", [&](const SessionFrame& f) { o.f32(f.disk_read_mbps); });
  o.raw("},\"stutters\":[");
  bool first = true;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (!frames[i].is_stutter) continue;
    // Each stutter object starts with index, then the frame's members, matching the layout of
    // to_columns_json.
    o.raw(first ? "{\"index\":" : ",{\"index\":").u64(i).raw(",");
    first = false;
    frame_members_text(o, frames[i]);
    o.raw("}");
  }
  o.raw("]}");
  return o.take();
}

SessionData SessionData::from_json(const Json& j) {
  expect_object(j, "struct SessionData");
  SessionData d;
  // info and frames are both required members read through field.
  d.info = field<SessionInfo>(j, "info");
  d.frames = field<std::vector<SessionFrame>>(j, "frames");
  return d;
}

namespace {

// Builds the document like the library's own DOM reader, except for the elements of the top-level
// "frames" array: each is decoded into a SessionFrame as soon as it is complete and its JSON value
// dropped. A long session's DOM (tens of bytes of bookkeeping per number) cost more than the rest.
class SessionReader {
 public:
  // The document as read, except that a streamed frames array stays empty here while its frames go
  // to the frames vector.
  Json root;
  std::vector<SessionFrame> frames;
  std::exception_ptr frame_error;  // the first frame that did not decode, thrown after "info"
  bool streamed = false;           // root["frames"] holds the frames decoded here

  // Each callback returns true to keep parsing; a scalar sitting directly in the frames array is a
  // whole frame and is decoded at once.
  bool null() { return scalar(Json(nullptr)); }
  bool boolean(bool v) { return scalar(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return scalar(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return scalar(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string&) { return scalar(Json(v)); }
  bool string(std::string& v) { return scalar(Json(std::move(v))); }
  bool binary(Json::binary_t& v) { return scalar(Json(Json::binary_t(std::move(v)))); }

  bool start_object(std::size_t) {
    stack_.push_back(place(Json::object()));
    return true;
  }
  // At depth one the key belongs to the root object; slot_ is where the next value will go, and
  // operator[] reuses the existing slot for a repeated key.
  bool key(std::string& k) {
    if (stack_.size() == 1) {
      root_key_is_frames_ = k == "frames";
      // A repeated key replaces the earlier value, as in the DOM reader.
      if (root_key_is_frames_) restart_frames();
    }
    slot_ = &(*stack_.back())[k];
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) {
    // Only the array that is the root object's direct frames value is streamed; a nested array
    // called frames is kept in the tree.
    bool frames_array = stack_.size() == 1 && root.is_object() && root_key_is_frames_;
    Json* a = place(Json::array());
    if (frames_array) {
      frames_array_ = a;
      streamed = true;
    }
    stack_.push_back(a);
    return true;
  }
  bool end_array() {
    // Leaving the frames array stops the diversion, so later arrays go into the tree.
    if (stack_.back() == frames_array_) frames_array_ = nullptr;
    return close();
  }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& ex) {
    throw ex;
  }

 private:
  std::vector<Json*> stack_;
  Json* slot_ = nullptr;
  Json* frames_array_ = nullptr;
  // The single frame being built; cleared after each frame so at most one frame's JSON exists at a
  // time.
  Json element_;
  bool root_key_is_frames_ = false;

  // Called when the root meets frames again: the frames of the earlier value are dropped, so only
  // the last value's frames remain.
  void restart_frames() {
    streamed = false;
    frames.clear();
    frame_error = nullptr;
  }

  // Where a new value goes: the root, the frame being read, the end of an array or the slot of
  // the last key.
  Json* place(Json&& v) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    Json* top = stack_.back();
    // Values directly in the frames array are built in element_ instead of being pushed into the
    // tree.
    if (top == frames_array_) {
      element_ = std::move(v);
      return &element_;
    }
    if (top->is_array()) {
      top->push_back(std::move(v));
      return &top->back();
    }
    *slot_ = std::move(v);
    return slot_;
  }

  bool scalar(Json&& v) {
    // A scalar placed in element_ is already complete, so the frame is finished without waiting
    // for a close.
    if (place(std::move(v)) == &element_) finish_frame();
    return true;
  }

  bool close() {
    Json* done = stack_.back();
    stack_.pop_back();
    // An object or array closed at the top of the frames array is a complete frame.
    if (done == &element_) finish_frame();
    return true;
  }

  // After the first failure no more frames are decoded, but element_ is still cleared; the stored
  // error is rethrown by read_session_exact.
  void finish_frame() {
    if (!frame_error) {
      try {
        frames.push_back(SessionFrame::from_json(element_));
      } catch (...) {
        frame_error = std::current_exception();
      }
    }
    element_ = Json();
  }
};

}  // namespace

SessionData parse_session_data(const std::string& text) {
  // Falls back to the exact reader whenever read_session_quick yields no value.
  if (auto d = read_session_quick(text)) return std::move(*d);
  return read_session_exact(text);
}

SessionData read_session_exact(const std::string& text) {
  SessionReader r;
  // A root that is not an object is never streamed, so it reaches from_json below and its
  // expect_object check.
  Json::sax_parse(text, &r);
  // Without a streamed root frames array, the ordinary from_json decodes the whole tree and
  // reports a missing frames member itself.
  if (!r.streamed) return SessionData::from_json(r.root);
  SessionData d;
  // info is decoded before any frame error is rethrown, so a bad info is reported ahead of a bad
  // frame.
  d.info = field<SessionInfo>(r.root, "info");
  if (r.frame_error) std::rethrow_exception(r.frame_error);
  d.frames = std::move(r.frames);
  return d;
}

}  // namespace halvex::session
