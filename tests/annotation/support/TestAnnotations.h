// Minimal annotation kinds for framework tests: a two-point line-like annotation that draws nothing, and a
// passive variant.
#pragma once

#include "annotation/framework/Tarn3DAnnotation.h"
#include "annotation/framework/TarnAnnotation.h"

#include <string>
#include <vector>

namespace mervok::tarn::annotation::testing {

class TestAnnotation : public CTarnAnnotation {
public:
    explicit TestAnnotation(std::string type = "TA_ANNO_LINE") : CTarnAnnotation(std::move(type)) {}
    void Draw(CTarnImage&, graphics::Canvas&) override {}
};

class PassiveTestAnnotation : public TestAnnotation {
public:
    bool IsPassive() const override { return true; }
};

// A test annotation that also answers to an alias type name, as kinds found by another kind's name do.
class AliasedTestAnnotation : public TestAnnotation {
public:
    AliasedTestAnnotation(std::string type, std::string alias) : TestAnnotation(std::move(type))
    {
        m_aliasType = std::move(alias);
    }
};

// A test annotation that hands a report the answers the test gives it, found by its type name.
class AnsweringTestAnnotation : public TestAnnotation {
public:
    explicit AnsweringTestAnnotation(std::string type) : TestAnnotation(std::move(type)) {}

    CVector3 GetDirection() const override { return direction; }
    double GetValue(CTarnImage&) override { return value; }
    AnnotationResult GetResult() const override { return result; }
    AnnotationCode GetCode() const override { return code; }
    std::string GetResultText() const override { return resultText; }

    CVector3 direction;
    double value = 0.0;
    AnnotationResult result;
    AnnotationCode code;
    std::string resultText;
};

class Test3DAnnotation : public CTarn3DAnnotation {
public:
    Test3DAnnotation() : CTarn3DAnnotation("TA_ANNO_POINT3D") {}
    void Draw(CTarnImage&, graphics::Canvas&) override {}
};

// A test annotation in the idle state with the given points.
inline std::shared_ptr<TestAnnotation> IdleTestAnnotation(std::vector<POINT> points)
{
    auto a = std::make_shared<TestAnnotation>();
    a->SetPoints(points);
    a->SetState(CTarnAnnotation::kStateIdle);
    return a;
}

// A measuring tool whose readings the test sets: the report only reads them.
class MeasuredSource : public TestAnnotation {
public:
    MeasuredSource(std::string type, double value, CVector3 direction, std::vector<POINT> points = {{0, 0}, {0, 0}})
        : TestAnnotation(std::move(type)),
          m_value(value),
          m_direction(direction)
    {
        SetPoints(points);
        SetState(kStateIdle);
    }
    double GetValue(CTarnImage&) override { return m_value; }
    CVector3 GetDirection() const override { return m_direction; }
    double GetContactOffset(CTarnImage&) override { return m_value; }

private:
    double m_value;
    CVector3 m_direction;
};

} // namespace mervok::tarn::annotation::testing
