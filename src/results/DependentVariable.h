#pragma once

#include "results/SurfaceRange.h" // PlotColor, a plain value type shared with the plot view

#include <QString>

namespace sorvane {

// One recorded model output whose values a run reports in one column of the results file.
class DependentVariable {
public:
    DependentVariable() = default;
    DependentVariable(QString name, QString id) : name_(std::move(name)), id_(std::move(id)) {}

    // The output's port path without its leading slash, e.g. "World/Plant/Pump/flow".
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    // The "id" of the output's node; empty when the model gave it none.
    const QString& id() const { return id_; }
    void setId(const QString& id) { id_ = id; }
    // Whether it is plotted.
    bool includep() const { return includep_; }
    void setIncludep(bool include) { includep_ = include; }
    // The factor applied to its values when plotted.
    float scale() const { return scale_; }
    void setScale(float scale) { scale_ = scale; }
    // Device RGB, made from `hue` at full saturation and brightness.
    const PlotColor& color() const { return color_; }
    bool hasColor() const { return hasColor_; }
    float hue() const { return hue_; }
    void setColor(float hue, const PlotColor& color) {
        hue_ = hue;
        color_ = color;
        hasColor_ = true;
    }

private:
    QString name_;
    QString id_;
    bool includep_ = false;
    float scale_ = 1.0f;
    PlotColor color_;
    float hue_ = 0.0f;
    bool hasColor_ = false;
};

} // namespace sorvane
