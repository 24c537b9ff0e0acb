/*
 * Plays one run of a floating mark from a single progress value, m_ElapsedTime. Reset fixes the
 * two end points and zeroes the progress; OnFrame advances it and derives both height and opacity
 * from it. Reset does not activate the object, so that is left to the caller.
 */
#include "game/timecontrol/TimeOpText.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/TextMesh3D.h"

ENGINE_REGISTER_COMPONENT(TimeOpText);

void TimeOpText::Describe(engine::Fields& f) {
  f("m_FloatSpeed", m_FloatSpeed);
  f("m_MaxHeight", m_MaxHeight);
  // A speed of zero or less would never carry the run past 1, leaving the object active.
  f.Require(std::isfinite(m_FloatSpeed) && m_FloatSpeed > 0, "m_FloatSpeed", "must be a positive rate per second");
  f.Require(std::isfinite(m_MaxHeight), "m_MaxHeight", "must be a number of world units");
}

void TimeOpText::OnCreate() { m_Text = GetComponent<engine::TextMesh3D>(); }

void TimeOpText::Reset(const glm::vec4& color, const std::string& txt) {
  // A pooled mark may be reset before its object was ever active.
  if (!m_Text) m_Text = GetComponent<engine::TextMesh3D>();
  // The start is captured here, so the object has to be placed before Reset is called.
  m_InitialPosition = transform().position();
  m_FinalPosition = m_InitialPosition + engine::math::kUp * m_MaxHeight;
  m_Color = glm::vec4(glm::vec3(color), 1.0f);
  m_ElapsedTime = 0.0f;
  if (engine::TextMesh3D* text = m_Text.get()) {
    text->text = txt;
    text->color = m_Color;
  }
}

void TimeOpText::OnFrame() {
  // With the defaults, a quarter of a second gives 0.5: half opacity, 2 units up.
  m_ElapsedTime += m_FloatSpeed * engine::Time::deltaTime();
  if (engine::TextMesh3D* text = m_Text.get())
    text->color = glm::vec4(glm::vec3(m_Color), engine::math::Clamp01(1.0f - m_ElapsedTime));
  transform().SetPosition(engine::math::Lerp(m_InitialPosition, m_FinalPosition, m_ElapsedTime));
  if (m_ElapsedTime > 1.0f) object().SetActive(false);
}
