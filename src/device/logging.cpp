/*
 * Defines the three logging categories, each under its filter name.
 */
#include "logging.h"

namespace vexo {

Q_LOGGING_CATEGORY(serialLog, "vexo.serial")
Q_LOGGING_CATEGORY(decoderLog, "vexo.decoder")
Q_LOGGING_CATEGORY(exportLog, "vexo.export")

} // namespace vexo
