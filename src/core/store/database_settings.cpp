// The calculation settings row and the key-value app settings.
#include <cmath>
#include <map>
#include <string>

#include "core/common/convert.h"
#include "core/store/database.h"
#include "core/store/store_sql.h"

namespace kalvoro {

using store::read_op;
using store::write_op;

namespace {

struct BexDefault {
  const char* key;
  double value;
  bool is_integer;
};

constexpr BexDefault kBexDefaults[] = {
    {"loss_concrete", 5.0, false}, {"loss_steel", 5.0, false},          {"loss_formwork", 10.0, false},
    {"steel_grade", 390, true},    {"reuse_plywood", 8, true},          {"reuse_wood", 15, true},
    {"splice_overlap_factor", 1.3, false}, {"cover_above_ground_cm", 2.5, false}, {"cover_buried_cm", 7.0, false},
};

Json default_value(const BexDefault& entry) {
  return entry.is_integer ? Json(static_cast<long long>(entry.value)) : Json(entry.value);
}

// The three factors that must never be zero: a stored NULL or 0 reads as the default.
bool reads_zero_as_default(std::string_view key) {
  return key == "splice_overlap_factor" || key == "cover_above_ground_cm" || key == "cover_buried_cm";
}

// Turns a value, in place, into what parsing its written text gives back: whole numbers
// from 0 up read as unsigned. False when the text does not give it back (a real that is
// not finite is written as null). Works on a copy of the value, whose objects keep their
// order without a key search per entry.
bool make_read_back(Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
    case Json::value_t::array:
      for (Json& item : value) {
        if (!make_read_back(item)) return false;
      }
      return true;
    case Json::value_t::number_integer: {
      auto whole = value.get<Json::number_integer_t>();
      if (whole >= 0) value = static_cast<Json::number_unsigned_t>(whole);
      return true;
    }
    case Json::value_t::number_float:
      return std::isfinite(value.get<double>());
    case Json::value_t::binary:
    case Json::value_t::discarded:
      return false;
    default:
      return true;
  }
}

Json parse_setting_text(const SQLite::Column& column) {
  if (column.isNull()) return nullptr;
  std::string text = store::text_or_empty(column);
  std::optional<Json> parsed = store::parse_stored_json(text);
  return parsed ? std::move(*parsed) : Json(text);
}

}  // namespace

Json Database::get_bex_settings() const {
  std::optional<std::map<std::string, Json>> row = read_op(*this, [&](SQLite::Database& db) {
    SQLite::Statement statement(db, "SELECT * FROM bex_settings ORDER BY id ASC LIMIT 1");
    std::optional<std::map<std::string, Json>> values;
    if (statement.executeStep()) {
      values.emplace();
      for (int i = 0; i < statement.getColumnCount(); ++i) {
        (*values)[statement.getColumnName(i)] = store::column_value(statement.getColumn(i));
      }
    }
    return values;
  });

  Json settings = Json::object();
  for (const BexDefault& entry : kBexDefaults) {
    if (!row) {
      settings[entry.key] = default_value(entry);
    } else if (reads_zero_as_default(entry.key)) {
      auto found = row->find(entry.key);
      double value = found == row->end() ? 0.0 : _safe_float(found->second, 0.0);
      settings[entry.key] = value == 0.0 ? entry.value : value;
    } else {
      auto found = row->find(entry.key);
      // A NULL left by an older store reads as the default rather than as no number.
      bool missing = found == row->end() || found->second.is_null();
      settings[entry.key] = missing ? default_value(entry) : found->second;
    }
    if (std::string_view(entry.key) == "reuse_wood") settings["loss_stirrup"] = false;
  }
  return settings;
}

void Database::save_bex_settings(const Json& settings) {
  write_op(*this, [&](SQLite::Database& db) {
    auto bind_values = [&](SQLite::Statement& statement) {
      int index = 1;
      for (const BexDefault& entry : kBexDefaults) {
        const Json* given = find_key(settings, entry.key);
        if (entry.is_integer) {
          long long fallback = static_cast<long long>(entry.value);
          statement.bind(index++, static_cast<int64_t>(given ? to_int(*given, fallback) : fallback));
        } else {
          statement.bind(index++, given ? _safe_float(*given, entry.value) : entry.value);
        }
      }
    };
    SQLite::Statement update(db,
                             "UPDATE bex_settings SET loss_concrete = ?, loss_steel = ?, loss_formwork = ?, "
                             "steel_grade = ?, reuse_plywood = ?, reuse_wood = ?, splice_overlap_factor = ?, "
                             "cover_above_ground_cm = ?, cover_buried_cm = ?, loss_stirrup = 0, "
                             "updated_at = CURRENT_TIMESTAMP WHERE id = 1");
    bind_values(update);
    if (update.exec() > 0) return;
    // No row 1 (an older store lost it): create it, so the save is not silently dropped.
    SQLite::Statement insert(db,
                             "INSERT INTO bex_settings (id, loss_concrete, loss_steel, loss_formwork, steel_grade, "
                             "reuse_plywood, reuse_wood, splice_overlap_factor, cover_above_ground_cm, "
                             "cover_buried_cm, loss_stirrup, updated_at) "
                             "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, CURRENT_TIMESTAMP)");
    bind_values(insert);
    insert.exec();
  });
}

void Database::set_setting(std::string_view key, Json value) {
  std::vector<std::pair<std::string, Json>> values;
  values.emplace_back(std::string(key), std::move(value));
  set_settings(std::move(values));
}

void Database::set_settings(std::vector<std::pair<std::string, Json>> values) {
  std::vector<std::pair<std::string, std::string>> written;
  written.reserve(values.size());
  for (const auto& [key, value] : values) {
    try {
      written.emplace_back(key, value.dump(-1, ' ', true));
    } catch (const Json::exception&) {
      throw InvalidInputError("Setting " + key + " tidak bisa disimpan: nilainya bukan JSON yang valid.");
    }
  }
  write_setting_texts(written);
  // The next read of a text just stored needs no parse.
  for (std::size_t i = 0; i < values.size(); ++i) {
    auto& [key, value] = values[i];
    const bool exact = make_read_back(value);
    std::lock_guard lock(parsed_settings_mutex_);
    if (exact) {
      parsed_settings_.insert_or_assign(key, std::pair{std::move(written[i].second), std::make_shared<const Json>(std::move(value))});
    } else if (auto known = parsed_settings_.find(key); known != parsed_settings_.end()) {
      parsed_settings_.erase(known);
    }
  }
}

void Database::write_setting_texts(const std::vector<std::pair<std::string, std::string>>& texts) {
  write_op(*this, [&](SQLite::Database& db) {
    for (const auto& [key, text] : texts) {
      // Settings are saved again on every reload; an unchanged value costs no write (and no
      // synchronised commit). Compared by SQLite inside the write, so nobody slips between
      // and a large stored text is not copied out to be compared.
      SQLite::Statement statement(db,
                                  "INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, CURRENT_TIMESTAMP) "
                                  "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = CURRENT_TIMESTAMP "
                                  "WHERE value IS NOT excluded.value");
      statement.bind(1, key);
      statement.bindNoCopy(2, text);
      statement.exec();
    }
  });
}

void Database::set_setting_texts(const std::vector<std::pair<std::string, std::string>>& texts) {
  write_setting_texts(texts);
  // The values parsed before no longer answer for these keys; the caller keeps its own.
  std::lock_guard lock(parsed_settings_mutex_);
  for (const auto& [key, text] : texts) {
    if (auto known = parsed_settings_.find(key); known != parsed_settings_.end() && known->second.first != text) {
      parsed_settings_.erase(known);
    }
  }
}

std::optional<std::string> Database::get_setting_text(std::string_view key) const {
  return read_op(*this, [&](SQLite::Database& db) -> std::optional<std::string> {
    SQLite::Statement statement(db, "SELECT value FROM app_settings WHERE key = ?");
    statement.bind(1, std::string(key));
    if (!statement.executeStep()) return std::nullopt;
    return store::optional_text(statement.getColumn(0));
  });
}

bool Database::setting_text_is(std::string_view key, const std::string& text) const {
  return read_op(*this, [&](SQLite::Database& db) {
    SQLite::Statement same(db, "SELECT 1 FROM app_settings WHERE key = ? AND value = ?");
    same.bind(1, std::string(key));
    same.bindNoCopy(2, text);  // as text: a blob never equals the stored text
    return same.executeStep();
  });
}

Json Database::get_setting(std::string_view key, const Json& fallback) const {
  const std::shared_ptr<const Json> value = get_setting_shared(key);
  return value ? *value : fallback;
}

std::shared_ptr<const Json> Database::get_setting_shared(std::string_view key) const {
  struct Stored {
    bool found = false;
    std::optional<std::string> text;  // nothing for NULL
  };
  // The value parsed before, while the store still holds the text it was parsed from
  // (SQLite compares them, so a large text is not copied out for that).
  std::shared_ptr<const Json> known_value;
  std::string known_text;
  {
    std::lock_guard lock(parsed_settings_mutex_);
    if (auto known = parsed_settings_.find(key); known != parsed_settings_.end()) {
      known_text = known->second.first;
      known_value = known->second.second;
    }
  }
  std::shared_ptr<const Json> unchanged;
  Stored stored = read_op(*this, [&](SQLite::Database& db) {
    Stored out;
    if (known_value) {
      SQLite::Statement same(db, "SELECT 1 FROM app_settings WHERE key = ? AND value = ?");
      same.bind(1, std::string(key));
      same.bindNoCopy(2, known_text);
      if (same.executeStep()) {
        unchanged = known_value;
        return out;
      }
    }
    SQLite::Statement statement(db, "SELECT value FROM app_settings WHERE key = ?");
    statement.bind(1, std::string(key));
    if (!statement.executeStep()) return out;
    out.found = true;
    out.text = store::optional_text(statement.getColumn(0));
    return out;
  });
  if (unchanged) return unchanged;
  if (!stored.found) return nullptr;
  if (!stored.text) return std::make_shared<const Json>(nullptr);
  {
    std::lock_guard lock(parsed_settings_mutex_);
    auto known = parsed_settings_.find(key);
    if (known != parsed_settings_.end() && known->second.first == *stored.text) return known->second.second;
  }
  std::optional<Json> parsed = store::parse_stored_json(*stored.text);
  auto value = std::make_shared<const Json>(parsed ? std::move(*parsed) : Json(*stored.text));
  std::lock_guard lock(parsed_settings_mutex_);
  parsed_settings_.insert_or_assign(std::string(key), std::pair{std::move(*stored.text), value});
  return value;
}

Json Database::get_all_settings() const {
  return read_op(*this, [&](SQLite::Database& db) {
    SQLite::Statement statement(db, "SELECT key, value FROM app_settings ORDER BY key ASC");
    Json settings = Json::object();
    while (statement.executeStep()) {
      settings[store::text_or_empty(statement.getColumn(0))] = parse_setting_text(statement.getColumn(1));
    }
    return settings;
  });
}

}  // namespace kalvoro
