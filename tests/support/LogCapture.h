#pragma once

#include <QStringList>
#include <QtGlobal>

namespace sorvane::test {

// Collects every line logged while it lives (and keeps them off standard error).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return lines_; }
    bool contains(const QString& text) const;
    void clear() { lines_.clear(); }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message);
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
    LogCapture* outer_ = nullptr;
};

} // namespace sorvane::test
