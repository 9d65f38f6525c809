#pragma once

#include <QDialog>
#include <QJsonObject>

class QTableWidget;

namespace sorvane {

// "Run Info": the record of the run whose results are on show (what it was made from, the
// engine, the threads and processes, the times), one field a row, as a sheet on the window.
// Read-only; its text can be selected and copied.
class RunInfoSheet : public QDialog {
    Q_OBJECT
public:
    RunInfoSheet(const QJsonObject& manifest, QWidget* parent);

    static QString title() { return QStringLiteral("Run Info"); }
    QTableWidget* table() const { return table_; }

private:
    QTableWidget* table_ = nullptr;
};

} // namespace sorvane
