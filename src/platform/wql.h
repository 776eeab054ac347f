/*
 * Holds the WMI namespace path and fixed WQL SELECT statements as compile-time string views; none
 * selects "*", so the Windows connection fetches just the listed properties and keys each row by
 * the names exactly as spelled here, which means renaming a property in a string also renames the
 * key that callers look up.
 */
#pragma once
// The WQL queries the commands send, written once: the commands send them, the Linux platform
// answers them, the simulated machine's files and the tests name them.
#include <string_view>

namespace halvex::wql {

// The backslash is escaped, so the value has a single backslash between ROOT and CIMV2.
inline constexpr std::string_view kCimv2 = "ROOT\\CIMV2";

inline constexpr std::string_view kProcessor =
    "SELECT Name, NumberOfCores, NumberOfLogicalProcessors, MaxClockSpeed FROM Win32_Processor";
inline constexpr std::string_view kMaxClockSpeed = "SELECT MaxClockSpeed FROM Win32_Processor";
// The WHERE filter keeps only the row whose Name is _Total, not one row per processor.
inline constexpr std::string_view kProcessorPerformance =
    "SELECT PercentProcessorPerformance FROM Win32_PerfFormattedData_Counters_ProcessorInformation WHERE "
    "Name='_Total'";
inline constexpr std::string_view kPhysicalMemory =
    "SELECT DeviceLocator, Capacity, Speed, ConfiguredClockSpeed, SMBIOSMemoryType, Manufacturer, PartNumber FROM "
    "Win32_PhysicalMemory";
inline constexpr std::string_view kDiskDrive = "SELECT Model, InterfaceType, Size, Status FROM Win32_DiskDrive";
inline constexpr std::string_view kFailurePredictData = "SELECT VendorSpecific FROM MSStorageDriver_FailurePredictData";
// Unlike kVideoController, the LIKE 'PCI%' filter keeps only controllers whose PNPDeviceID begins
// with PCI.
inline constexpr std::string_view kPciVideoController =
    "SELECT Name, AdapterRAM, DriverVersion FROM Win32_VideoController WHERE PNPDeviceID LIKE 'PCI%'";
inline constexpr std::string_view kVideoController =
    "SELECT Name, AdapterRAM, DriverVersion FROM Win32_VideoController";
inline constexpr std::string_view kVideoControllerMemory = "SELECT Name, AdapterRAM FROM Win32_VideoController";
inline constexpr std::string_view kGpuEngine =
    "SELECT Name, UtilizationPercentage FROM Win32_PerfFormattedData_GPUPerformanceCounters_GPUEngine";
inline constexpr std::string_view kGpuAdapterMemory =
    "SELECT Name, DedicatedUsage FROM Win32_PerfFormattedData_GPUPerformanceCounters_GPUAdapterMemory";
inline constexpr std::string_view kLogicalDiskRate =
    "SELECT Name, DiskReadBytesPersec, DiskWriteBytesPersec FROM Win32_PerfFormattedData_PerfDisk_LogicalDisk "
    "WHERE Name='_Total'";
inline constexpr std::string_view kPageFileUsage = "SELECT AllocatedBaseSize, CurrentUsage FROM Win32_PageFileUsage";
// Only rows whose SensorType is Temperature are returned.
inline constexpr std::string_view kTemperatureSensors = "SELECT Name, Value FROM Sensor WHERE SensorType='Temperature'";

}  // namespace halvex::wql
