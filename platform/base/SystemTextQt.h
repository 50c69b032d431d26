#pragma once
// Platform-internal: the conversion of SystemText.h for texts that reach
// the system through Qt (file names given to or taken from Qt, message
// boxes, window captions). Only platform .cpp files include this.
#include <QString>

#include <string>

#include "platform/base/SystemText.h"

inline QString SystemQString(const std::string& Text) {
  const std::string bytes = SystemName(Text);
  return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

inline std::string ProgramText(const QString& SystemText) {
  const QByteArray bytes = SystemText.toUtf8();
  return ProgramText(std::string(bytes.constData(), size_t(bytes.size())));
}
