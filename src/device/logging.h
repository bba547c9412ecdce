#pragma once

#include <QLoggingCategory>

namespace vexo {

Q_DECLARE_LOGGING_CATEGORY(serialLog)  // "vexo.serial": ports, commands, answers
Q_DECLARE_LOGGING_CATEGORY(decoderLog) // "vexo.decoder": dump decoding
Q_DECLARE_LOGGING_CATEGORY(exportLog)  // "vexo.export": file saves and the workbook export

} // namespace vexo
