/*
 * Builds the whole sheet in its constructor: the manifest becomes name and value pairs, each pair
 * a table row, above a Close button.
 */
#include "window/RunInfoSheet.h"

#include "run/RunProvenance.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sorvane {

RunInfoSheet::RunInfoSheet(const QJsonObject& manifest, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("runInfoSheet"));
    setWindowTitle(title());
    setWindowModality(Qt::WindowModal);
    // The sheet deletes itself when closed, so a caller must not keep using a plain pointer to it
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    const auto rows = RunProvenance::rows(manifest);
    table_ = new QTableWidget(int(rows.size()), 2, this);
    table_->setObjectName(QStringLiteral("runInfoTable"));
    table_->setHorizontalHeaderLabels({tr("Field"), tr("Value")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setWordWrap(false);
    for (int r = 0; r < int(rows.size()); ++r) {
        table_->setItem(r, 0, new QTableWidgetItem(rows[std::size_t(r)].first));
        auto* value = new QTableWidgetItem(rows[std::size_t(r)].second);
        // With word wrap off a long value can be cut short in its cell, so the tooltip carries the
        // full text.
        value->setToolTip(rows[std::size_t(r)].second);
        table_->setItem(r, 1, value);
    }
    // Measured after the rows are filled, since the width comes from the cells' contents; the
    // value column stretches over the rest.
    table_->resizeColumnToContents(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so it arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    resize(720, 520);
}

} // namespace sorvane
