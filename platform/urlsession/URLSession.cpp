#include "platform/urlsession/URLSession.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <openssl/crypto.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/BlockingCall.h"

namespace orvanta::platform {
namespace {

using Result = Expected<URLLoadResult, URLLoadError>;

struct CurlURLDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlEasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

// Once per process, before the first transfer thread starts.
void initialiseCurl() {
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)initialised;  // a failure shows up as the first transfer's failure
}

Unexpected<URLLoadError> failure(std::string description) {
    return unexpected(URLLoadError{std::move(description)});
}

std::string urlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) {
        return {};
    }
    const std::unique_ptr<char, CurlTextDeleter> owned(text);
    return std::string(text);
}

// Literal addresses only: a name could resolve anywhere.
bool isLoopbackAddress(std::string host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

constexpr const char* timedOutSentence = "The request timed out.";

// The request's time-out bounds each silence, not the whole transfer: it
// fails only when no byte arrives for that long, from the connection and its
// TLS handshake to the last byte of the body. A slow but steady answer
// passes however long it takes (curl's own low-speed check averages over a
// window, which a steady trickle can fail).
struct Transfer {
    using Clock = std::chrono::steady_clock;

    std::string body;
    std::size_t limit = 0;
    bool overLimit = false;
    bool timedOut = false;
    std::stop_token stop;
    CURL* handle = nullptr;
    std::chrono::milliseconds timeout{};
    Clock::time_point started = Clock::now();
    Clock::time_point lastByte = started;
    bool connected = false;
    std::array<char, CURL_ERROR_SIZE> errorText{};
};

std::size_t receiveHeader(char*, std::size_t size, std::size_t count, void* user) {
    static_cast<Transfer*>(user)->lastByte = Transfer::Clock::now();
    return size * count;
}

std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.lastByte = Transfer::Clock::now();
    const std::size_t length = size * count;
    if (length > transfer.limit - transfer.body.size()) {
        transfer.overLimit = true;
        return 0;  // anything but `length` aborts the transfer
    }
    transfer.body.append(data, length);
    return length;
}

// curl calls this about once a second even while nothing arrives, so a
// cancelled await and a silence are noticed within a second.
int continueUnlessStoppedOrSilent(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (transfer.stop.stop_requested()) {
        return 1;
    }
    // Connecting and the TLS handshake end when the request can be sent: the
    // handshake's last byte arrived then.
    if (!transfer.connected) {
        curl_off_t connectedAfter = 0;
        if (curl_easy_getinfo(transfer.handle, CURLINFO_PRETRANSFER_TIME_T, &connectedAfter) == CURLE_OK &&
            connectedAfter > 0) {
            transfer.connected = true;
            transfer.lastByte = std::max(transfer.lastByte, transfer.started + std::chrono::microseconds(connectedAfter));
        }
    }
    if (Transfer::Clock::now() - transfer.lastByte >= transfer.timeout) {
        transfer.timedOut = true;
        return 1;
    }
    return 0;
}

// Parses with curl's own parser, so the host that is checked is the host
// curl connects to.
Expected<std::unique_ptr<CURLU, CurlURLDeleter>, URLLoadError> checkedURL(const URL& url) {
    std::unique_ptr<CURLU, CurlURLDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.absoluteString().c_str(), 0) != CURLUE_OK) {
        return failure("The URL " + url.absoluteString() + " can't be loaded.");
    }
    const std::string scheme = urlPart(parsed.get(), CURLUPART_SCHEME);
    if (scheme == "https") {
        return parsed;
    }
    if (scheme == "http") {
        if (isLoopbackAddress(urlPart(parsed.get(), CURLUPART_HOST))) {
            return parsed;
        }
        return failure("Plain http is only allowed to a loopback address; " + url.absoluteString() + " needs https.");
    }
    return failure("The URL scheme \"" + scheme + "\" is not supported; use https.");
}

// curl calls a refused redirect an unsupported protocol; say what happened.
bool isRefusedRedirect(CURL* handle, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return code == CURLE_UNSUPPORTED_PROTOCOL && status >= 300 && status <= 399;
}

// The safe defaults, the limits and the callbacks of one GET.
void configure(CURL* handle, CURLU* url, bool isPlainHTTP, const URLRequest& request, const URLSessionPolicy& policy,
               Transfer& transfer) {
    curl_easy_setopt(handle, CURLOPT_CURLU, url);
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    // Plain http only for this first, loopback request; redirects to https.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, isPlainHTTP ? "http,https" : "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, policy.maximumRedirects);
    // Connecting (TLS included) may not take longer than one silence; after
    // that the progress callback watches the silences.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);  // signals would reach the wrong thread
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(policy.maximumBodyBytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, continueUnlessStoppedOrSilent);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, transfer.errorText.data());
    if (isPlainHTTP) {
        curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");  // a loopback address is this machine, never a proxy
    }
}

Result outcome(CURL* handle, CURLcode code, Transfer& transfer, const URLRequest& request,
               const URLSessionPolicy& policy) {
    if (transfer.overLimit || code == CURLE_FILESIZE_EXCEEDED) {
        return failure("The answer is larger than " + std::to_string(policy.maximumBodyBytes) + " bytes.");
    }
    if (code == CURLE_ABORTED_BY_CALLBACK && transfer.stop.stop_requested()) {
        return failure("The request was cancelled.");
    }
    if ((code == CURLE_ABORTED_BY_CALLBACK && transfer.timedOut) || code == CURLE_OPERATION_TIMEDOUT) {
        return failure(timedOutSentence);
    }
    if (isRefusedRedirect(handle, code)) {
        return failure("The answer redirected to a URL that is not https; only https redirects are followed.");
    }
    if (code != CURLE_OK) {
        const std::string text(transfer.errorText.data());
        return failure(!text.empty() ? text : std::string(curl_easy_strerror(code)));
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    const char* effective = nullptr;
    curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective);
    auto finalURL = effective != nullptr ? URL::parse(effective) : std::nullopt;
    return URLLoadResult{
        std::move(transfer.body),
        URLResponse{finalURL.value_or(request.url),
                    status > 0 ? std::optional<int>(static_cast<int>(status)) : std::nullopt},
    };
}

Result performGet(const URLRequest& request, const URLSessionPolicy& policy, std::stop_token stop) {
    auto parsed = checkedURL(request.url);
    if (!parsed) {
        return unexpected(std::move(parsed).error());
    }
    const std::unique_ptr<CURL, CurlEasyDeleter> easy(curl_easy_init());
    if (!easy) {
        return failure("The URL loader could not be started.");
    }
    Transfer transfer;
    transfer.limit = policy.maximumBodyBytes;
    transfer.stop = std::move(stop);
    transfer.handle = easy.get();
    transfer.timeout = request.timeout;
    const bool isPlainHTTP = urlPart(parsed->get(), CURLUPART_SCHEME) == "http";
    configure(easy.get(), parsed->get(), isPlainHTTP, request, policy, transfer);
    const CURLcode code = curl_easy_perform(easy.get());
    return outcome(easy.get(), code, transfer, request, policy);
}

// Takes everything by value: the awaitable starts after its caller returned.
asio::awaitable<Result> loadOnOwnThread(URLRequest request, URLSessionPolicy policy) {
    initialiseCurl();
    auto call = [request = std::move(request), policy](std::stop_token stop) {
        auto result = performGet(request, policy, std::move(stop));
        // The thread is detached and may still be ending when the process
        // exits: free its TLS library state now, not at thread exit.
        OPENSSL_thread_stop();
        return result;
    };
    try {
        co_return co_await runOnOwnThread(std::move(call));
    } catch (const std::system_error& error) {
        co_return failure(std::string("The transfer could not be started: ") + error.what());
    }
}

}  // namespace

asio::awaitable<Result> URLSession::load(URLRequest request) const {
    return loadOnOwnThread(std::move(request), policy_);
}

URLTransport URLSession::transport() const {
    return [policy = policy_](URLRequest request) { return loadOnOwnThread(std::move(request), policy); };
}

}  // namespace orvanta::platform
