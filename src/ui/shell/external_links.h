#pragma once
// Handing links and files to the desktop, and the messaging service's share links.
//
// Every link or local file the program opens goes through open_desktop_url, so a test
// (or any run that must not start other programs) can put its own opener in place with
// ScopedDesktopUrlOpener. Without an installed opener a headless run opens nothing and
// answers false: nobody would see the browser or application it started.
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace kalvoro::ui {

// Answers whether the desktop accepted the link.
using DesktopUrlOpener = std::function<bool(const QUrl&)>;

// The installed opener, else the desktop services (nothing in a headless run).
bool open_desktop_url(const QUrl& url);

// Installs an opener for the life of this object and puts the previous one back after.
class ScopedDesktopUrlOpener {
 public:
  explicit ScopedDesktopUrlOpener(DesktopUrlOpener opener);
  ~ScopedDesktopUrlOpener();
  ScopedDesktopUrlOpener(const ScopedDesktopUrlOpener&) = delete;
  ScopedDesktopUrlOpener& operator=(const ScopedDesktopUrlOpener&) = delete;

 private:
  DesktopUrlOpener previous_;
};

// App settings that hold the three share addresses, tried in this order, and the values
// used while a setting is absent or blank.
inline constexpr const char* WHATSAPP_APP_SHARE_URL_SETTING = "whatsapp_share_app_url";
inline constexpr const char* WHATSAPP_SHORT_SHARE_URL_SETTING = "whatsapp_share_short_url";
inline constexpr const char* WHATSAPP_WEB_SHARE_URL_SETTING = "whatsapp_share_web_url";
inline constexpr const char* DEFAULT_WHATSAPP_APP_SHARE_URL = "whatsapp://send";
inline constexpr const char* DEFAULT_WHATSAPP_SHORT_SHARE_URL = "https://wa.me/";
inline constexpr const char* DEFAULT_WHATSAPP_WEB_SHARE_URL = "https://web.whatsapp.com/send";

// The three share addresses from the app settings of the process-wide store, in order;
// the defaults when the store cannot be read.
QStringList whatsapp_share_base_urls();

// UTF-8 percent-encoding that leaves only RFC 3986's unreserved characters (ASCII letters
// and digits, "-", ".", "_", "~") as they are; blanks, slashes and line breaks are encoded.
QString percent_encode_share_text(const QString& text);

// One share link: the base address with the encoded text under the query key "text"
// (joined with "?" or, when the address already has a query, "&").
QString build_share_link(const QString& base_url, const QString& message);

// Tries the share links of the message in order; true at the first the desktop accepts.
bool open_whatsapp_share(const QString& message, const QStringList& base_urls);
bool open_whatsapp_share(const QString& message);

}  // namespace kalvoro::ui
