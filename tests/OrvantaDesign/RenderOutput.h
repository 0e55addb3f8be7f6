#pragma once
// Where the tests leave their renderings for a person to look at.

#include <QDir>
#include <QImage>
#include <QString>

namespace orvanta::design::renders {

inline QString pathFor(const QString& fileName)
{
    QDir().mkpath(QStringLiteral(ORVANTA_RENDER_DIR));
    return QStringLiteral(ORVANTA_RENDER_DIR "/") + fileName;
}

inline bool save(const QImage& image, const QString& fileName)
{
    return image.save(pathFor(fileName));
}

}  // namespace orvanta::design::renders
