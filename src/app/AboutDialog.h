#pragma once

#include <QDialog>
#include <QString>

namespace sorvane {

// About Sorvane: the version, the Qt version it runs on, and the licences of the libraries
// shipped with it.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // The dialog's text, as rich text.
    static QString text();
};

} // namespace sorvane
