#pragma once
// Headers every test program includes.
#include "pch_widgets.h"
#include <QSignalSpy>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
