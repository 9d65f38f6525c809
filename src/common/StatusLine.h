#pragma once

#include <QObject>
#include <QString>

namespace sorvane {

// The one line a document window shows at its foot: the outcome of the latest thing the user
// asked for ("Finished in 3.2 s: 1,440 rows, 3 outputs", "Wrote pump-day.svg", "Sent 3 files to
// Ostra", why Run is unavailable). Any part of a document may post to it; the newest line
// replaces the one before and stays until it is itself replaced or cleared. The window shows it;
// without a window the line is only kept.
class StatusLine : public QObject {
    Q_OBJECT
public:
    explicit StatusLine(QObject* parent = nullptr) : QObject(parent) {}

    void show(const QString& text);
    void clear() { show(QString()); }
    const QString& text() const { return text_; }

signals:
    void changed(const QString& text);

private:
    QString text_;
};

} // namespace sorvane
