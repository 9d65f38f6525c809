#pragma once

#include <QSortFilterProxyModel>
#include <QString>

namespace sorvane {

class OutlineModel;

// The outline narrowed to the objects whose name, or port path, contains a text (in any case),
// with the components and groups they are in and everything inside a component that matches.
// The outline view shows it only while there is a text, so the outline itself is what the view
// shows otherwise.
class OutlineFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit OutlineFilter(OutlineModel& outline, QObject* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    OutlineModel& outline_;
    QString text_;
};

} // namespace sorvane
