// A stand-in for the NVIDIA management library: the functions Halvex calls, with the signatures
// of the library's public reference, answering figures a test sets through nvml_standin_set.
#include <cstring>

namespace {

struct Device {
  int unused;
};
Device device;
unsigned util_gpu = 0, temp = 0;
unsigned long long used = 0, total = 0;
int fail_at = 0;  // 1: init, 2: temperature
bool has_v2 = true;
int inits = 0;

struct Utilization {
  unsigned int gpu;
  unsigned int memory;
};
struct Memory {
  unsigned long long total, free, used;
};
struct MemoryV2 {
  unsigned int version;
  unsigned long long total, reserved, free, used;
};

}  // namespace

extern "C" {

void nvml_standin_set(unsigned gpu, unsigned celsius, unsigned long long used_bytes, unsigned long long total_bytes,
                      int fail, int v2) {
  util_gpu = gpu, temp = celsius, used = used_bytes, total = total_bytes, fail_at = fail, has_v2 = v2 != 0;
}
int nvml_standin_inits() { return inits; }

int nvmlInit_v2() {
  if (fail_at == 1) return 9;  // the driver is not loaded
  ++inits;
  return 0;
}
int nvmlShutdown() { return 0; }
int nvmlDeviceGetHandleByIndex_v2(unsigned index, Device** out) {
  if (index != 0) return 2;
  *out = &device;
  return 0;
}
int nvmlDeviceGetUtilizationRates(Device*, Utilization* u) {
  u->gpu = util_gpu;
  u->memory = 0;
  return 0;
}
int nvmlDeviceGetTemperature(Device*, int sensor, unsigned* out) {
  if (fail_at == 2 || sensor != 0) return 3;
  *out = temp;
  return 0;
}
// The first version counts the driver's reserve as used; the second (what nvidia-smi shows) not.
int nvmlDeviceGetMemoryInfo(Device*, Memory* m) {
  m->total = total;
  m->used = used + 256ull * 1048576;
  m->free = total - m->used;
  return 0;
}
int nvmlDeviceGetMemoryInfo_v2(Device*, MemoryV2* m) {
  if (!has_v2) return 13;  // not supported
  if (m->version != (sizeof(MemoryV2) | (2u << 24))) return 14;
  m->total = total;
  m->reserved = 256ull * 1048576;
  m->used = used;
  m->free = total - used;
  return 0;
}

}  // extern "C"
