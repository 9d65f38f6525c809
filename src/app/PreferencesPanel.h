#pragma once

#include <QDialog>

namespace sorvane {

// The preferences panel: the few things a user can set apart from any document.
class PreferencesPanel : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesPanel(QWidget* parent = nullptr);

signals:
    void clearRecentDocumentsRequested();
};

} // namespace sorvane
