/*
 * Builds percent-encoded share links and hands URLs to the desktop or to an installed opener. A
 * share reads its base addresses from the settings, turns each into a link and passes it to
 * open_desktop_url until one is accepted. The opener sits in one function-local static that
 * ScopedDesktopUrlOpener swaps in and out, so nested scopes must end in reverse order.
 */
#include "ui/shell/external_links.h"

#include <QByteArray>
#include <QDesktopServices>

#include <exception>
#include <utility>

#include "core/common/convert.h"
#include "core/common/debug_log.h"
#include "core/common/text.h"
#include "core/store/database.h"
#include "ui/kit/headless.h"

namespace kalvoro::ui {

namespace {

DesktopUrlOpener& installed_opener() {
  static DesktopUrlOpener opener;
  return opener;
}

}  // namespace

bool open_desktop_url(const QUrl& url) {
  if (const DesktopUrlOpener& opener = installed_opener()) return opener(url);
  if (is_running_without_screen()) {
    debug_log("[UI] Headless run: not opening " + to_utf8(url.toString()));
    return false;
  }
  return QDesktopServices::openUrl(url);
}

ScopedDesktopUrlOpener::ScopedDesktopUrlOpener(DesktopUrlOpener opener)
    : previous_(std::exchange(installed_opener(), std::move(opener))) {}

ScopedDesktopUrlOpener::~ScopedDesktopUrlOpener() { installed_opener() = std::move(previous_); }

QStringList whatsapp_share_base_urls() {
  const std::pair<const char*, const char*> settings[] = {
      {WHATSAPP_APP_SHARE_URL_SETTING, DEFAULT_WHATSAPP_APP_SHARE_URL},
      {WHATSAPP_SHORT_SHARE_URL_SETTING, DEFAULT_WHATSAPP_SHORT_SHARE_URL},
      {WHATSAPP_WEB_SHARE_URL_SETTING, DEFAULT_WHATSAPP_WEB_SHARE_URL},
  };
  QStringList urls;
  for (const auto& [key, fallback] : settings) {
    QString url = fallback;
    try {
      // The try is inside the loop, so a setting that fails to read keeps its own default and the
      // others are still read.
      const std::string stored = trim(to_text(get_database().get_setting(key, fallback)));
      if (!stored.empty()) url = to_qstring(stored);
    } catch (const std::exception& error) {
      debug_log(std::string("[UI ERROR] Failed to read share link setting: ") + error.what());
    }
    urls << url;
  }
  return urls;
}

QString percent_encode_share_text(const QString& text) {
  // QByteArray::toPercentEncoding keeps exactly the unreserved set by default.
  return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString build_share_link(const QString& base_url, const QString& message) {
  const QString base = base_url.trimmed();
  // A base ending in "send" with the message "a b" gives "send?text=a%20b"; one ending in
  // "send?x=1" gets "&text=a%20b".
  const QChar joiner = base.contains('?') ? QChar('&') : QChar('?');
  return base + joiner + "text=" + percent_encode_share_text(message);
}

bool open_whatsapp_share(const QString& message, const QStringList& base_urls) {
  for (const QString& base : base_urls) {
    if (base.trimmed().isEmpty()) continue;
    // Strict parsing leaves a malformed address invalid instead of repairing it, so the next
    // address gets its turn.
    const QUrl url(build_share_link(base, message), QUrl::StrictMode);
    if (!url.isValid()) continue;
    if (open_desktop_url(url)) return true;
  }
  return false;
}

bool open_whatsapp_share(const QString& message) { return open_whatsapp_share(message, whatsapp_share_base_urls()); }

}  // namespace kalvoro::ui
