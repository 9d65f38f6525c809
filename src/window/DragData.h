#pragma once

#include <QList>
#include <QMimeData>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace sorvane {

// The payloads of the five drag formats. Row drags carry the id of the document they started in,
// so that only the same table of the same document takes them; nothing carries a pointer.
namespace DragData {

// A port drag: a list holding one text, the port path, under `type`.
std::unique_ptr<QMimeData> portDrag(const QString& type, const QString& portPath);
// The port path of a port drag of `type`, or nothing.
std::optional<QString> portPath(const QMimeData* data, const QString& type);

struct RowDrag {
    QUuid documentId;
    QList<int> rows;
};
std::unique_ptr<QMimeData> rowDrag(const QString& type, const RowDrag& drag);
std::optional<RowDrag> rows(const QMimeData* data, const QString& type);

} // namespace DragData
} // namespace sorvane
