/*
 * A free-running timer redraws the slider, since nothing here is told when a level changes.
 */
#include "ui/MeterSlider.h"

#include "ui/UserInterface.h"

MeterSlider::MeterSlider()
{
    getProperties().set (UserInterface::typeProperty, UserInterface::meterType);
    startTimer (33);
}

MeterSlider::~MeterSlider()
{
    stopTimer();
}

void MeterSlider::timerCallback()
{
    repaint();
}
