// The app's one driver, `inkband`: what the printer offers (media, types,
// resolutions, raster formats, the inkband-mode attribute) and its
// printer-level callbacks. Jobs go through raster_callbacks.h.
#pragma once

#include <pappl/pappl.h>

namespace inkband::printer_app {

inline constexpr const char* kDriverName = "inkband";
inline constexpr const char* kModeAttribute = "inkband-mode";
// IPP's print-rendering-intent, which PAPPL does not handle itself: carried
// as a vendor attribute, with its -supported and -default.
inline constexpr const char* kIntentAttribute = "print-rendering-intent";
// The value of inkband-mode that leaves the mode to the standard attributes.
inline constexpr const char* kAutoMode = "auto";

// The driver list for papplMainloop and papplSystemSetPrinterDrivers.
pappl_pr_driver_t* Drivers();
int DriverCount();

// Fills in a printer's driver data and attributes for `driver_name`.
bool DriverCallback(pappl_system_t* system, const char* driver_name, const char* device_uri, const char* device_id,
                    pappl_pr_driver_data_t* data, ipp_t** attrs, void* context);

}  // namespace inkband::printer_app
