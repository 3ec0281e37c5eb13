#pragma once
// TieBeamSketchDialog: the beam layout workspace dressed for tie beams. Everything of the
// beam workspace (marks, supports, tools, menus, INPUT) works unchanged; this class adds the
// tie-beam captions, a "Qty" field in place of the slab thickness, the "B0 / Formwork" group
// and a payload in tie-beam terms. Its INPUT hands a fresh payload to the launcher a second
// time once the mark is committed, so the form also holds the new committed marks.
//
// One class, made through create_tie_beam_workspace() (the factory the tie-beam form calls),
// which answers _is_workspace_tiebeam_variant() with true; the multi-mark layer
// LegacyTieBeamSketchDialog stays the base of the beam workspace.
#include "ui/sketches/beam_sketch_dialog.h"

namespace kalvoro::ui {

// Every argument of the tie-beam workspace with its default; all optional. Lengths in
// metres, diameters and spacings in millimetres.
struct TieBeamWorkspaceOptions {
  // BeamSegmentRow maps as stored: a row keeps keys the workspace does not handle.
  Json segments = Json::array();
  // Accepted from the tie-beam form and not used.
  Json main_columns = Json::array();
  long long selected_segment_index = -1;
  // Accepted from the tie-beam form and not used: a free map.
  Json main_column_defaults = Json::object();
  double default_beam_height_m = 0.4;
  double beam_width_m = 0.25;
  QString beam_mark;
  QString beam_floor;
  QString beam_grid;
  QString beam_concrete = "K250";
  long long beam_qty = 1;
  // tie_b0_thick_m, tie_form_type, tie_b0_type and the twelve tie bars.
  TieDetailArguments detail;
  // SupportNodeRow maps as stored: a row keeps keys the workspace does not handle.
  Json support_nodes = Json::array();
  // Mark -> BeamMarkProps as stored: a free map, normalised as it comes in.
  Json mark_props_map = Json::object();
  QStringList committed_marks;
  QWidget* parent = nullptr;
  // The form behind the workspace (a SketchLauncher).
  QObject* launcher = nullptr;
};

// The B0 and formwork the workspace opens with: the B0 thickness (metres, at least 0.01)
// and the formwork and B0 choices' data.
struct TieB0Defaults {
  double thick_m = 0.05;
  QString form_type = "batako";
  QString b0_type = "screed_b0";
};

class TieBeamSketchDialog : public BeamSketchDialog {
  Q_OBJECT

 public:
  // The bottom groups' widths: the beam widths times 0.85 (at least 140), "b0" as the
  // support zone.
  static const std::map<QString, int>& tie_bottom_panel_widths();

  explicit TieBeamSketchDialog(const TieBeamWorkspaceOptions& options = {});
  ~TieBeamSketchDialog() override;

  bool _is_workspace_tiebeam_variant() const override { return true; }
  // The tie payload (keys and order in beam_sketch_payload.h).
  Json get_sketch_payload() const override;

  TieB0Defaults _tie_workspace_b0_defaults;
  QGroupBox* tie_b0_group = nullptr;
  QGroupBox* tie_support_group = nullptr;  // the beam zone groups under their tie names
  QGroupBox* tie_mid_group = nullptr;

 protected:
  void initialise() override;
  QString _default_beam_mark() const override;
  // The tie keys are what the shared bar widgets show: the beam keys follow them.
  Json _normalize_mark_props(const Json& record) const override;
  void _apply_to_form() override;
  void _build_detail_groups() override;
  std::vector<std::pair<QString, QWidget*>> _segment_group_cards() const override;
  std::vector<std::pair<QGroupBox*, QString>> _bottom_strip_groups() const override;
  const std::map<QString, int>& _bottom_panel_widths() const override;
  void _compact_field_heights() override;
};

// Makes and initialises the tie-beam workspace; the tie-beam form opens it through this.
TieBeamSketchDialog* create_tie_beam_workspace(const TieBeamWorkspaceOptions& options = {});

}  // namespace kalvoro::ui
