#pragma once

#include "ostra/Wave.h"

#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QValueAxis;

namespace sorvane::ostra {

// A quick line plot of the selected waves against "row", "day" or a stepper, whichever of the
// waves' axes the user picks.
class WavePlot : public QWidget {
    Q_OBJECT
public:
    explicit WavePlot(QWidget* parent = nullptr);

    // The waves must stay alive until the next call.
    void setWaves(std::vector<const Wave*> waves);
    QString axis() const;
    void setAxis(const QString& name);
    // Waves drawn (those that have the chosen axis), and the lines drawn for them (one per run of
    // rising axis values).
    int drawnWaveCount() const;
    int lineCount() const;
    QChart* chart() const { return chart_; }

    // More points than this are thinned to every n-th, so a long wave still draws at once.
    static constexpr std::size_t maximumPlottedPoints = 20000;
    // The runs of a sweep the legend names; the rest are drawn without a legend line.
    static constexpr qsizetype maximumNamedRuns = 12;

    // The name of run `run` of a sweep, which starts at point `point`: the wave's name with the
    // steppers' values ("flow, rate = 2"), or its number where the file has no steppers.
    static QString runName(const Wave& wave, const QString& axisName, std::size_t point,
                           qsizetype run);
    // The axis over [low, high] with its ticks on round numbers.
    static void setNiceRange(QValueAxis& axis, double low, double high);

private:
    void refillAxes();
    void redraw();

    std::vector<const Wave*> waves_;
    QComboBox* axisChoice_;
    QLabel* note_;
    QChart* chart_;
    QChartView* view_;
    int drawn_ = 0;
};

} // namespace sorvane::ostra
