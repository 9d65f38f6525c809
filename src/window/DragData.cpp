/*
 * Packs a port path or a list of table rows into drag data as QDataStream bytes, and reads them
 * back. Each reader takes the fields in the order its writer put them, so the two must change
 * together. A reader gives nothing when the format is absent or the bytes do not parse. The
 * document id of a row drag is handed on, not compared here.
 */
#include "window/DragData.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringList>

#include <limits>

namespace sorvane::DragData {
namespace {

// Bumped when the byte form changes, so a drag from another build is refused, not misread.
constexpr quint32 rowDragVersion = 1;

} // namespace

std::unique_ptr<QMimeData> portDrag(const QString& type, const QString& portPath) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << QStringList{portPath};
    auto data = std::make_unique<QMimeData>();
    data->setData(type, bytes);
    return data;
}

std::optional<QString> portPath(const QMimeData* data, const QString& type) {
    if (!data || !data->hasFormat(type))
        return std::nullopt;
    QDataStream in(data->data(type));
    QStringList list;
    in >> list;
    if (in.status() != QDataStream::Ok || list.isEmpty())
        return std::nullopt;
    return list.first();
}

std::unique_ptr<QMimeData> rowDrag(const QString& type, const RowDrag& drag) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << rowDragVersion << drag.documentId << static_cast<quint32>(drag.rows.size());
    for (int row : drag.rows)
        out << static_cast<quint32>(row);
    auto data = std::make_unique<QMimeData>();
    data->setData(type, bytes);
    return data;
}

std::optional<RowDrag> rows(const QMimeData* data, const QString& type) {
    if (!data || !data->hasFormat(type))
        return std::nullopt;
    const QByteArray bytes = data->data(type);
    QDataStream in(bytes);
    quint32 version = 0;
    quint32 count = 0;
    RowDrag drag;
    in >> version >> drag.documentId >> count;
    // Each row takes four bytes, so a count beyond the payload is refused before any allocation.
    if (in.status() != QDataStream::Ok || version != rowDragVersion ||
        count > static_cast<quint32>(bytes.size() / 4))
        return std::nullopt;
    for (quint32 i = 0; i < count; ++i) {
        quint32 row = 0;
        in >> row;
        // A row of -1 is written as 4294967295, above the largest int, so it is refused here.
        if (row > static_cast<quint32>(std::numeric_limits<int>::max()))
            return std::nullopt;
        drag.rows.append(static_cast<int>(row));
    }
    // The count check above is only an upper bound: three rows make 24 + 12 = 36 bytes, which lets
    // a count of 9 through. Reading past the end puts the stream in error, caught here.
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return drag;
}

} // namespace sorvane::DragData
