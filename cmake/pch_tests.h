#pragma once
// Headers every test program includes.
#include "pch_widgets.h"
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
