/*
 * Builds rows and documents for the window tests and reads ports and selections back as plain
 * lists that compare directly. savedDocument sends its rows through a real file, so the tests work
 * on what the reader produced and the folder passed in must already exist. portsOf reads the key
 * that rowsWithPorts writes, so the two undo each other for the port texts.
 */
#pragma once

#include "document/SimulationFile.h"
#include "support/WindowedDocument.h"
#include "window/MyDocument.h"
#include "window/SetupTableModel.h"

#include <QDir>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace sorvane::test {

// Rows whose "portPath" values are the given texts.
inline RowList rowsWithPorts(const QStringList& ports, const QString& extraKey = {},
                             const QString& extraValue = {}) {
    RowList rows;
    for (const QString& port : ports) {
        Row row{{QStringLiteral("portPath"), port}};
        // Without an extra key a row holds its port and nothing else.
        if (!extraKey.isEmpty())
            row.insert(extraKey, extraValue);
        rows.append(row);
    }
    return rows;
}

inline QStringList portsOf(const RowList& rows) {
    QStringList ports;
    for (const QVariant& row : rows)
        ports.append(row.toMap().value(QStringLiteral("portPath")).toString());
    return ports;
}

inline QList<int> selectedRows(QTableView* view) {
    QList<int> rows;
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
        rows.append(index.row());
    // Qt promises no order for selected rows, so they are sorted to let a test compare them with
    // an ascending list.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A document read from a file written with the given lists, so that it starts unedited; its
// window is made.
inline WindowedDocument savedDocument(const QString& folder, const QString& name,
                                      const RowList& outputs, const RowList& initializations,
                                      const RowList& steppers, const QString& modelPath = {}) {
    SettingsRecord record;
    record.setValue(QStringLiteral("modelPath"), modelPath);
    record.setValue(QStringLiteral("stepsPerDay"), QStringLiteral("10"));
    record.setValue(QStringLiteral("startDay"), referenceDate());
    record.setValue(QStringLiteral("runLength"), QStringLiteral("100"));
    record.setValue(QStringLiteral("reportStep"), QStringLiteral("10"));
    record.setValue(QStringLiteral("dimensions"), QStringLiteral("{ 1, 1 }"));
    record.setValue(QStringLiteral("outputs"), outputs);
    record.setValue(QStringLiteral("initializations"), initializations);
    record.setValue(QStringLiteral("steppers"), steppers);
    const QString path = QDir(folder).filePath(name);
    QString error;
    // EXPECT is used because a fatal ASSERT returns without a value, which a function returning a
    // document cannot do. A failure is therefore reported and the function carries on.
    EXPECT_TRUE(SimulationFile::writeToURL(record, path, {}, &error)) << error.toStdString();
    WindowedDocument document;
    EXPECT_TRUE(document->readFromFile(path, &error)) << error.toStdString();
    document.makeWindow();
    return document;
}

} // namespace sorvane::test
