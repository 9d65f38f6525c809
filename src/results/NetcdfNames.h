#pragma once

#include <QSet>
#include <QString>

namespace sorvane {

// Names for the dimensions and variables of a NetCDF file, made from port paths and labels: the
// letters, digits and underscores of the text, every other character (the path's slashes above
// all) an underscore, no leading or trailing underscore, and an underscore in front of a leading
// digit, so that every client (xarray's attribute access, CF checkers) takes them as they are.
QString netcdfName(const QString& text);

// Hands out names that are not yet taken: the first choice when it is free, then the second,
// then the first with "_2", "_3", … appended.
class NetcdfNameSet {
public:
    // Takes `name` as used (the fixed names "day", "time", …).
    void reserve(const QString& name) { used_.insert(name); }
    QString take(const QString& first, const QString& second = {});

private:
    QSet<QString> used_;
};

} // namespace sorvane
