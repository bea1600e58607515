// The modules both conformance suites check: one line a module, its fixture
// from its library's tests.
#pragma once

#include <vector>

#include "tests/devices/analogue/holvik_fixtures.h"
#include "tests/devices/analogue/qva37_fixtures.h"
#include "tests/devices/analogue/radoz3_fixtures.h"
#include "tests/devices/basic/dedoru_fixtures.h"
#include "tests/devices/basic/dedorus_fixtures.h"
#include "tests/devices/basic/module_fixtures.h"
#include "tests/devices/kit/module_fixture.h"
#include "tests/devices/qv6/qv6v1_fixtures.h"
#include "tests/devices/qv6/qv6v2_fixtures.h"
#include "tests/devices/qv6/qva7_fixtures.h"

namespace qv::test {

// Takes the address of the object each fixture function returns, so those objects must outlive the
// vector. The order here is the order in which the suites walk the modules. Each call builds a new
// vector that the caller may filter.
inline std::vector<const TModuleFixture*> ConformanceModules() {
    return {
        &Qv2Fixture(),
        &Qv4Fixture(),
        &Qv4xFixture(),
        &Qv4xVariantFixture(),
        &D30Fixture(),
        &DedorusSimpleV1Fixture(),
        &DedorusSimpleV2Fixture(),
        &DedorusSimpleV3Fixture(),
        &DedorusRhvV2Fixture(),
        &Qv6V1Fixture(),
        &R3FixtureV1(),
        &R3FixtureV2(),
        &R3FixtureV3(),
        &Qv6v2Fixture(),
        &Qva37A2Fixture(),
        &Qva37A3Fixture(),
        &Qva7Fixture(),
        &HolvikFixtureV1(),
        &HolvikFixtureV2(),
        &HolvikFixtureV3(),
    };
}

// The modules the program shows in a frame.
inline std::vector<const TModuleFixture*> FramedConformanceModules() {
    std::vector<const TModuleFixture*> framed;
    for (const TModuleFixture* f : ConformanceModules()) {
        // Keeps the full list's order and drops each fixture whose NoFrame flag is set. If every
        // flag is set, the result is empty.
        if (!f->NoFrame) framed.push_back(f);
    }
    return framed;
}

}  // namespace qv::test
