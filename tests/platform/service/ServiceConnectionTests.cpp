/*
 * Tests ServiceConnection and ServiceListener over a local stream socket in a temporary folder,
 * with one asio io_context driven in steps through runUntil and runFor. The fixture starts a
 * listener that keeps each accepted connection, records incoming messages and errors, and can hand
 * messages to onMessage_; clients from client() report their non-reply events to an optional list.
 * Requests go through request(), which stores a callback under the message id and connection in
 * waiting_. isReply routes replies to that callback, and when a connection reports an error it
 * answers every request still waiting on that connection with that error. Other tests write raw
 * bytes to the socket to exercise broken framing, queue and read limits, byte deadlines,
 * socket-file ownership and peer-user checks.
 */
#include "platform/service/ServiceConnection.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <asio/post.hpp>

#include <cstring>
#include <map>
#include <vector>

#include "platform/BuildInfo.h"
#include "platform/service/PeerRequirement.h"
#include "platform/service/ServiceListener.h"
#include "tests/platform/service/ServiceTestSupport.h"
#include "tests/support/LocalSocket.h"

namespace orvanta::platform {
namespace {

using testing::runFor;
using testing::runUntil;
using Reply = Expected<ServiceMessage, ServiceConnectionError>;

// Builds a message whose body holds one string field, "text", which the echo handler reads back.
ServiceMessage withText(const std::string& text) {
    ServiceMessage message;
    message.body().setString("text", text);
    return message;
}

std::string textOf(const ServiceMessage& message) {
    const std::string* text = message.body().string("text");
    return text ? *text : "<none>";
}

// A listener in a private folder whose accepted connections are kept and
// whose received messages go to `onMessage`.
class ServiceConnectionTests : public ::testing::Test {
protected:
    void SetUp() override { startListener(); }

    void startListener() {
        listener_ = ServiceListener::atPath(io_.get_executor(), socketPath_);
        // Every accepted connection is stored, which keeps it alive and lets tests cancel it or
        // send requests on it.
        listener_->setConnectionHandler([this](std::shared_ptr<ServiceConnection> connection) {
            accepted_.push_back(connection);
            // The raw pointer is only compared against waiting_ entries, to route replies to
            // requests the fixture made on this connection.
            connection->setEventHandler([this, raw = connection.get()](ServiceEvent event) {
                // Replies to the fixture's own requests are consumed here and are never counted as
                // received.
                if (isReply(raw, event)) {
                    return;
                }
                if (auto* message = std::get_if<ServiceMessage>(&event)) {
                    received_.push_back(*message);
                    if (onMessage_) {
                        onMessage_(*message);
                    }
                } else {
                    // Any event that is not a message is an error; counting them shows how many
                    // connections the server ended and with which error.
                    serverErrors_.push_back(std::get<ServiceConnectionError>(event));
                }
            });
            connection->resume();
        });
        auto started = listener_->resume();
        // resume() reports failure as an error string, which is printed when the listener cannot
        // start.
        ASSERT_TRUE(started.has_value()) << started.error();
    }

    std::shared_ptr<ServiceConnection> client(std::vector<ServiceEvent>* events = nullptr) {
        // Making the connection does not check that a listener exists; a failure arrives later as
        // an event.
        auto connection = ServiceConnection::toPath(io_.get_executor(), socketPath_);
        connection->setEventHandler([this, events, raw = connection.get()](ServiceEvent event) {
            // Replies are taken by isReply, and other events are kept only when the caller passed
            // a list.
            if (!isReply(raw, event) && events) {
                events->push_back(std::move(event));
            }
        });
        connection->resume();
        return connection;
    }

    // Sends a request whose reply (or the end of its connection) goes to
    // `onReply`, matched by id as the link's clients match them.
    void request(const std::shared_ptr<ServiceConnection>& connection, ServiceMessage message,
                 std::function<void(Reply)> onReply) {
        const auto id = ServiceConnection::makeMessageID();
        // The waiter is registered before sending, so a reply can never arrive for an id that is
        // not yet known.
        waiting_[id] = Waiting{connection.get(), std::move(onReply)};
        if (!connection->sendRequest(std::move(message), id)) {
            // When sendRequest refuses, the error is posted to the loop instead of answered here,
            // so onReply never runs inside request().
            asio::post(io_, [this, id] { answer(id, unexpected(ServiceConnectionError::invalid)); });
        }
    }

    // Hands a reply to its request, or the connection's end to its requests;
    // whether the event was a reply.
    bool isReply(const ServiceConnection* connection, const ServiceEvent& event) {
        if (const auto* message = std::get_if<ServiceMessage>(&event)) {
            // A replyTo of 0 marks a fresh message rather than a reply.
            if (message->replyTo() == 0) {
                return false;
            }
            // A reply is delivered only when its id waits on the same connection; a reply to an
            // unknown id is still swallowed as a reply.
            if (auto found = waiting_.find(message->replyTo()); found != waiting_.end() && found->second.connection == connection) {
                answer(message->replyTo(), *message);
            }
            return true;
        }
        // Ids are collected first because answer() erases from waiting_, which would break
        // iteration over it.
        std::vector<std::uint64_t> ended;
        for (const auto& [id, waiting] : waiting_) {
            if (waiting.connection == connection) {
                ended.push_back(id);
            }
        }
        for (const auto id : ended) {
            // Every request waiting on the ended connection gets the same error, and returning
            // false lets the caller's handler see the error too.
            answer(id, unexpected(std::get<ServiceConnectionError>(event)));
        }
        return false;
    }

    void answer(std::uint64_t id, Reply reply) {
        auto found = waiting_.find(id);
        if (found == waiting_.end()) {
            return;
        }
        // The callback is moved out and its entry erased before it runs, so a second answer for
        // the same id finds nothing and the callback may issue new requests.
        auto onReply = std::move(found->second.onReply);
        waiting_.erase(found);
        onReply(std::move(reply));
    }

    static void answerWithEcho(const ServiceMessage& message) {
        auto reply = message.makeReply();
        // makeReply is empty for a message sent without a reply id, so such messages get no echo.
        if (reply) {
            reply->body().setString("text", "re: " + textOf(message));
            // The reply goes out on the connection the message came from.
            message.remoteConnection()->send(std::move(*reply));
        }
    }

    asio::io_context io_;
    testing::TemporaryFolder folder_;
    // folder_ is declared before socketPath_ because members are initialized in declaration order
    // and the path is built from the folder.
    std::filesystem::path socketPath_ = folder_.path() / "service";
    std::shared_ptr<ServiceListener> listener_;
    std::vector<std::shared_ptr<ServiceConnection>> accepted_;
    std::vector<ServiceMessage> received_;
    std::vector<ServiceConnectionError> serverErrors_;
    std::function<void(const ServiceMessage&)> onMessage_;
    struct Waiting {
        // Only compared, never dereferenced, to match replies and errors to their connection.
        const ServiceConnection* connection;
        std::function<void(Reply)> onReply;
    };
    // Requests awaiting a reply, keyed by message id.
    std::map<std::uint64_t, Waiting> waiting_;
};

TEST_F(ServiceConnectionTests, RepliesFindTheirSendersWhateverTheOrder) {
    std::vector<ServiceMessage> held;
    // Messages are held unanswered so that the replies can be sent in reverse order.
    onMessage_ = [&](const ServiceMessage& message) { held.push_back(message); };
    auto connection = client();
    std::vector<std::string> answers(2);
    request(connection, withText("first"), [&](Reply reply) { answers[0] = reply ? textOf(*reply) : "error"; });
    request(connection, withText("second"), [&](Reply reply) { answers[1] = reply ? textOf(*reply) : "error"; });
    ASSERT_TRUE(runUntil(io_, [&] { return held.size() == 2; }));
    // Answering the second request first shows that replies are matched by id, not by arrival
    // order.
    answerWithEcho(held[1]);
    answerWithEcho(held[0]);
    ASSERT_TRUE(runUntil(io_, [&] { return !answers[0].empty() && !answers[1].empty(); }));
    EXPECT_EQ(answers, (std::vector<std::string>{"re: first", "re: second"}));
}

TEST_F(ServiceConnectionTests, AMessageSentWithoutReplyHandlerCannotBeAnswered) {
    auto connection = client();
    connection->send(withText("note"));
    ASSERT_TRUE(runUntil(io_, [&] { return received_.size() == 1; }));
    EXPECT_EQ(textOf(received_[0]), "note");
    // A message from send() cannot be answered, and its remoteConnection is the server-side
    // connection the listener accepted.
    EXPECT_FALSE(received_[0].makeReply().has_value());
    EXPECT_EQ(received_[0].remoteConnection(), accepted_.at(0));
}

TEST_F(ServiceConnectionTests, NoServiceFailsTheFirstMessageAndEndsTheConnection) {
    // Cancelling the listener removes its socket file, so the client has nothing to connect to.
    listener_->cancel();
    EXPECT_FALSE(std::filesystem::exists(socketPath_));
    std::vector<ServiceEvent> events;
    auto connection = client(&events);  // making it never fails
    std::optional<Reply> reply;
    request(connection, withText("hello"), [&](Reply answer) { reply = std::move(answer); });
    ASSERT_TRUE(runUntil(io_, [&] { return reply.has_value() && !events.empty(); }));
    // The request fails with invalid, and the connection reports invalid once as its end.
    ASSERT_FALSE(reply->has_value());
    EXPECT_EQ(reply->error(), ServiceConnectionError::invalid);
    EXPECT_EQ(std::get<ServiceConnectionError>(events.at(0)), ServiceConnectionError::invalid);

    std::optional<Reply> late;
    // A request after the end still gets invalid, and the extra wait shows that no second end
    // event follows.
    request(connection, withText("again"), [&](Reply answer) { late = std::move(answer); });
    ASSERT_TRUE(runUntil(io_, [&] { return late.has_value(); }));
    EXPECT_EQ(late->error(), ServiceConnectionError::invalid);
    runFor(io_, std::chrono::milliseconds(20));
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(ServiceConnectionTests, TheServiceGoingAwayInterruptsEveryWaitingReplyOnce) {
    std::vector<ServiceEvent> events;
    auto connection = client(&events);
    std::vector<Reply> replies;
    for (int index = 0; index < 3; ++index) {
        request(connection, withText("wait"), [&](Reply reply) { replies.push_back(std::move(reply)); });
    }
    ASSERT_TRUE(runUntil(io_, [&] { return received_.size() == 3; }));
    // Cancelling the server side of the only connection must interrupt all three waiting requests.
    accepted_.at(0)->cancel();
    ASSERT_TRUE(runUntil(io_, [&] { return replies.size() == 3 && !events.empty() && !serverErrors_.empty(); }));
    runFor(io_, std::chrono::milliseconds(20));
    ASSERT_EQ(replies.size(), 3u);
    for (const auto& reply : replies) {
        EXPECT_EQ(reply.error(), ServiceConnectionError::interrupted);
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<ServiceConnectionError>(events[0]), ServiceConnectionError::interrupted);
    // The server's own cancelled connection reports invalid rather than interrupted.
    EXPECT_EQ(serverErrors_, std::vector<ServiceConnectionError>{ServiceConnectionError::invalid});
}

TEST_F(ServiceConnectionTests, CancelAnswersWaitersAfterTheCallAndTheServerSeesThePeerGo) {
    std::vector<ServiceEvent> events;
    auto connection = client(&events);
    int answered = 0;
    request(connection, withText("wait"), [&](Reply reply) {
        EXPECT_EQ(reply.error(), ServiceConnectionError::invalid);
        ++answered;
    });
    ASSERT_TRUE(runUntil(io_, [&] { return received_.size() == 1; }));
    // The client cancels its own connection while one request is still waiting.
    connection->cancel();
    EXPECT_EQ(answered, 0);  // not from within cancel()
    // Both sides then report invalid: the client's waiter and handler, and the server, which sees
    // its peer go.
    ASSERT_TRUE(runUntil(io_, [&] { return answered == 1 && events.size() == 1 && serverErrors_.size() == 1; }));
    EXPECT_EQ(std::get<ServiceConnectionError>(events[0]), ServiceConnectionError::invalid);
    EXPECT_EQ(serverErrors_[0], ServiceConnectionError::invalid);
}

// A plain socket to the listener, outside the connection's framing.
int connectRaw(const std::filesystem::path& path) {
    return testing_support::connectLocalSocket(path);
}

TEST_F(ServiceConnectionTests, BrokenFramingEndsItsConnectionAloneAndTheListenerKeepsServing) {
    onMessage_ = answerWithEcho;
    struct Case {
        const char* name;
        std::string bytes;
        bool peerStays;  // the peer waits to see the server close
    };
    // Each case's bytes go to a fresh raw socket, and the listener must end only that connection,
    // with invalid.
    const std::vector<Case> cases = {
        {"malformed body", std::string("\x00\x00\x00\x05hello", 9), true},
        {"length one past the 16 MiB cap", std::string("\x01\x00\x00\x01xyz", 7), true},
        {"length of 4 GiB", std::string("\xff\xff\xff\xff", 4), true},
        {"half a frame, then gone", std::string("\x00\x00\x00\x40\x00\x00", 6), false},
    };
    auto good = client();
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const auto& testCase = cases[index];
        SCOPED_TRACE(testCase.name);
        const int fd = connectRaw(socketPath_);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, testCase.bytes.data(), testCase.bytes.size()),
                  static_cast<ssize_t>(testCase.bytes.size()));
        // Closing after half a frame must still count as broken framing, not as a clean end.
        if (!testCase.peerStays) {
            ::close(fd);
        }
        ASSERT_TRUE(runUntil(io_, [&] { return serverErrors_.size() == index + 1; }));
        EXPECT_EQ(serverErrors_.back(), ServiceConnectionError::invalid);
        // A peer that stays open sees end of stream only because the server closed its side.
        if (testCase.peerStays) {
            char byte = 0;
            EXPECT_EQ(::read(fd, &byte, 1), 0);  // closed by the server
            ::close(fd);
        }

        // Connections old and new are still served.
        for (const auto& connection : {good, client()}) {
            std::optional<std::string> answer;
            request(connection, withText(testCase.name), [&](Reply reply) { answer = reply ? textOf(*reply) : "error"; });
            ASSERT_TRUE(runUntil(io_, [&] { return answer.has_value(); }));
            EXPECT_EQ(*answer, std::string("re: ") + testCase.name);
        }
    }
    // Each case adds exactly the two echoed requests, so a broken frame that reached the handler
    // would raise the count.
    EXPECT_EQ(received_.size(), 2 * cases.size());  // nothing of the broken frames was handed on
}

// The bytes of a request frame carrying `text`.
std::string requestFrame(std::uint64_t id, const std::string& text) {
    // Gives raw sockets well-formed requests, so tests can control the timing and amount of bytes
    // themselves.
    ServiceFrame frame{id, 0, true, {}};
    frame.body.setString("text", text);
    return *encodeServiceFrame(frame);
}

bool writeAll(int fd, std::string_view bytes) {
    return testing_support::sendAll(fd, bytes);
}

// Whether the server closed `fd` (reads what is left and finds its end).
bool closedByServer(int fd) {
    pollfd ready{fd, POLLIN, 0};
    char buffer[4096];
    // Each poll waits up to five seconds for data, and queued bytes are read and dropped until
    // read() returns 0 for end of stream; an error or five silent seconds gives false.
    while (::poll(&ready, 1, 5000) == 1) {
        const ssize_t count = ::read(fd, buffer, sizeof(buffer));
        if (count <= 0) {
            return count == 0;
        }
    }
    return false;
}

TEST_F(ServiceConnectionTests, APeerThatStopsReadingIsEndedOnceItsQueuePassesTheBound) {
    // Each reply is 512 KiB and the peer never reads, so the 4 MiB bound is passed after about
    // eight replies plus what the kernel buffers.
    listener_->setConnectionLimits({.maxQueuedBytes = 4 * 1024 * 1024});
    const std::string large(512 * 1024, 'x');
    onMessage_ = [&](const ServiceMessage& message) {
        auto reply = message.makeReply();
        reply->body().setString("text", large);
        message.remoteConnection()->send(std::move(*reply));
    };
    const int fd = connectRaw(socketPath_);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(runUntil(io_, [&] { return accepted_.size() == 1; }));
    auto good = client();
    // The server's own requests to the peer wait on the same queue.
    std::vector<Reply> waiting;
    // This request on the accepted connection must be answered with invalid once the server ends
    // that connection.
    request(accepted_.front(), withText("are you there"), [&](Reply reply) { waiting.push_back(std::move(reply)); });
    int sent = 0;
    // Writing stops at the first server error, after 200 frames, or when a write fails; ids count
    // up from 1.
    while (serverErrors_.empty() && sent < 200 && writeAll(fd, requestFrame(static_cast<std::uint64_t>(++sent), "echo"))) {
        runFor(io_, std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(runUntil(io_, [&] { return !serverErrors_.empty() && waiting.size() == 1; }));
    EXPECT_LT(sent, 40) << "4 MiB of 512 KiB replies, and what the kernel holds";
    EXPECT_EQ(serverErrors_, std::vector<ServiceConnectionError>{ServiceConnectionError::invalid});
    EXPECT_EQ(waiting[0].error(), ServiceConnectionError::invalid);
    // closedByServer drains the queued replies before finding the end of stream.
    EXPECT_TRUE(closedByServer(fd));
    ::close(fd);

    std::optional<std::string> answer;  // a peer that reads is served as before
    // The other client's request also gets a 512 KiB reply, so only its first three characters are
    // compared.
    request(good, withText("hello"), [&](Reply reply) { answer = reply ? textOf(*reply).substr(0, 3) : "error"; });
    ASSERT_TRUE(runUntil(io_, [&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, "xxx");
}

TEST_F(ServiceConnectionTests, AFrameThatGainsNoByteWithinItsDeadlineEndsItsConnection) {
    constexpr auto deadline = std::chrono::milliseconds(300);
    // The deadline bounds the wait for the next byte of a frame already begun, not the time for
    // the whole frame.
    listener_->setConnectionLimits({.frameByteTimeout = deadline});
    onMessage_ = answerWithEcho;
    const std::string frame = requestFrame(1, "slow but steady");

    // A few bytes every third of the deadline keep the frame alive to its end,
    // long after the deadline would have passed for the frame as a whole.
    const int steady = connectRaw(socketPath_);
    ASSERT_GE(steady, 0);
    constexpr std::size_t pieces = 8;
    // step is frame.size() / 8 + 1, so there are at most eight pieces: a 100-byte frame gives step
    // 13 and writes at offsets 0, 13, ..., 91, about 100 ms apart, taking some 800 ms against a
    // 300 ms deadline.
    const std::size_t step = frame.size() / pieces + 1;
    for (std::size_t offset = 0; offset < frame.size(); offset += step) {
        ASSERT_TRUE(writeAll(steady, std::string_view(frame).substr(offset, step)));
        runFor(io_, deadline / 3);
    }
    ASSERT_TRUE(runUntil(io_, [&] { return received_.size() == 1; }));
    EXPECT_TRUE(serverErrors_.empty());

    // Half a frame, then nothing: ended after the deadline.
    const int stalled = connectRaw(socketPath_);
    ASSERT_GE(stalled, 0);
    ASSERT_TRUE(writeAll(stalled, std::string_view(frame).substr(0, frame.size() / 2)));
    // The server reports invalid and closes the socket, which closedByServer sees as end of
    // stream.
    ASSERT_TRUE(runUntil(io_, [&] { return serverErrors_.size() == 1; }));
    EXPECT_EQ(serverErrors_[0], ServiceConnectionError::invalid);
    EXPECT_TRUE(closedByServer(stalled));
    ::close(stalled);
    ::close(steady);
}

// Sends what the socket takes now of `bytes`, running the loop meanwhile;
// drops what was sent from `bytes`.
void sendWhatFits(asio::io_context& io, int fd, std::string& bytes, std::chrono::milliseconds duration) {
    // The loop runs even once everything is sent: the server may still
    // have to read what waits in the socket.
    const auto until = std::chrono::steady_clock::now() + duration;
    // MSG_DONTWAIT makes send take only what fits now and return -1 when the socket is full,
    // MSG_NOSIGNAL avoids SIGPIPE if the server has closed, and only positive counts shorten
    // `bytes`.
    do {
        const ssize_t sent = bytes.empty() ? 0 : ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            bytes.erase(0, static_cast<std::size_t>(sent));
        }
        runFor(io, std::chrono::milliseconds(2));
    } while (!bytes.empty() && std::chrono::steady_clock::now() < until);
}

TEST_F(ServiceConnectionTests, PartialFramesTogetherStayWithinTheirBudgetAndAllFinish) {
    constexpr std::size_t budget = 256 * 1024;
    constexpr std::size_t slack = 1024 * 1024 + 2 * 64 * 1024;  // the largest frame, and a read each
    // The budget is shared: unfinishedBytes() is read from the class, not from one connection, so
    // it covers all three partial frames at once.
    listener_->setConnectionLimits({.maxUnfinishedBytes = budget});
    onMessage_ = answerWithEcho;
    // Each frame alone is four times the budget, so all three finishing shows that the bound does
    // not refuse large frames.
    std::vector<std::string> frames = {requestFrame(1, std::string(1024 * 1024, 'a')),
                                       requestFrame(2, std::string(1024 * 1024, 'b')),
                                       requestFrame(3, std::string(1024 * 1024, 'c'))};
    std::vector<int> fds;
    for (std::size_t index = 0; index < frames.size(); ++index) {
        fds.push_back(connectRaw(socketPath_));
        ASSERT_GE(fds.back(), 0);
    }
    std::size_t mostHeld = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (received_.size() < frames.size() && std::chrono::steady_clock::now() < deadline) {
        for (std::size_t index = 0; index < frames.size(); ++index) {
            // The sockets are fed in turns of 5 ms, so all three frames are partly sent at the
            // same time.
            sendWhatFits(io_, fds[index], frames[index], std::chrono::milliseconds(5));
            mostHeld = std::max(mostHeld, ServiceConnection::unfinishedBytes());
        }
    }
    ASSERT_EQ(received_.size(), frames.size());
    EXPECT_LE(mostHeld, budget + slack);
    // A nonzero peak shows that the samples caught frames while unfinished, so the bound was
    // actually exercised.
    EXPECT_GT(mostHeld, 0u);
    // Once every frame is complete, nothing is counted as unfinished.
    EXPECT_EQ(ServiceConnection::unfinishedBytes(), 0u);
    EXPECT_TRUE(serverErrors_.empty());
    for (const int fd : fds) {
        ::close(fd);
    }
}

TEST_F(ServiceConnectionTests, AnIdleConnectionWithoutAFrameBegunHasNoDeadline) {
    constexpr auto deadline = std::chrono::milliseconds(100);
    listener_->setConnectionLimits({.frameByteTimeout = deadline});
    onMessage_ = answerWithEcho;
    const int silent = connectRaw(socketPath_);  // never sent a byte
    const int answered = connectRaw(socketPath_);  // a whole frame, then quiet
    ASSERT_GE(silent, 0);
    ASSERT_GE(answered, 0);
    ASSERT_TRUE(writeAll(answered, requestFrame(1, "once")));
    // Five times the deadline passes with no frame begun on either socket, and neither connection
    // may be ended.
    runFor(io_, deadline * 5);
    EXPECT_TRUE(serverErrors_.empty());
    ASSERT_EQ(received_.size(), 1u);

    for (const int fd : {silent, answered}) {
        ASSERT_TRUE(writeAll(fd, requestFrame(2, "still here")));
    }
    // Both sockets are still served afterwards, one new message each, three in all.
    ASSERT_TRUE(runUntil(io_, [&] { return received_.size() == 3; }));
    EXPECT_TRUE(serverErrors_.empty());
    ::close(silent);
    ::close(answered);
}

TEST_F(ServiceConnectionTests, TheNewestListenerTakesOverAndOnlyTheOwnerRemovesTheFile) {
    struct stat first {};
    ASSERT_EQ(::lstat(socketPath_.c_str(), &first), 0);
    // `older` keeps the first listener alive after startListener replaces listener_.
    auto older = listener_;
    startListener();  // a second copy replaces the live socket file
    struct stat second {};
    ASSERT_EQ(::lstat(socketPath_.c_str(), &second), 0);
    // A new inode shows that the second listener replaced the file instead of reusing it.
    EXPECT_NE(first.st_ino, second.st_ino);
    older->cancel();
    EXPECT_TRUE(std::filesystem::exists(socketPath_)) << "the older copy removed the newer copy's socket";

    auto connection = client();
    connection->send(withText("to the newest"));
    ASSERT_TRUE(runUntil(io_, [&] { return received_.size() == 1; }));
    // The newest listener, which owns the current file, removes it on cancel.
    listener_->cancel();
    EXPECT_FALSE(std::filesystem::exists(socketPath_));
}

TEST_F(ServiceConnectionTests, ListenerRefusesAPathThatIsNotASocket) {
    listener_->cancel();
    // A directory at the path must make resume() fail with a message and must be left in place.
    std::filesystem::create_directory(socketPath_);
    auto other = ServiceListener::atPath(io_.get_executor(), socketPath_);
    auto started = other->resume();
    ASSERT_FALSE(started.has_value());
    EXPECT_NE(started.error().find("is not a socket"), std::string::npos) << started.error();
    EXPECT_TRUE(std::filesystem::is_directory(socketPath_));
}

TEST_F(ServiceConnectionTests, OnlyTheSystemsRequirementTextIsAccepted) {
    // Only the exact text built from the build's team and bundle identifiers passes; empty text,
    // other text, or the same text with a trailing space all fail with one error message.
    const std::string ours = codeSigningRequirement(build::teamIdentifier, build::bundleIdentifier);
    EXPECT_TRUE(checkPeerRequirement(ours).has_value());
    for (const std::string& other : {std::string(), std::string("anchor apple"), ours + " "}) {
        auto checked = checkPeerRequirement(other);
        ASSERT_FALSE(checked.has_value()) << other;
        EXPECT_EQ(checked.error(), "Failed to set the peer code-signing requirement (status -67052)");
    }
}

// Runs `child` in a forked process as user and group 65534; its exit status.
int runAsNobody(const std::function<int()>& child) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group is dropped first because once the user id is no longer root, setgid would
        // fail; exit status 90 reports that either call failed.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(90);
        }
        ::_exit(child());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // 99 stands for a child that did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(ServiceConnectionTests, APeerOfAnotherUserIsClosedAtOnceAndNeverHandedOn) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a peer as another user";
    }
    // A folder and socket another user may reach.
    ::chmod(folder_.path().c_str(), 0755);
    ::chmod(socketPath_.c_str(), 0777);
    // The loop runs on its own thread for 1.5 s because this thread blocks in waitpid while the
    // child connects.
    std::thread loop([&] { runFor(io_, std::chrono::milliseconds(1500)); });
    const std::string path = socketPath_.string();
    const int status = runAsNobody([&path]() {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            return 2;
        }
        pollfd ready{fd, POLLIN, 0};
        // The child waits up to a second for the server to close, and end of stream with no data
        // gives status 0.
        if (::poll(&ready, 1, 1000) != 1) {
            return 3;  // still open after a second
        }
        char byte = 0;
        return ::read(fd, &byte, 1) == 0 ? 0 : 4;
    });
    loop.join();
    EXPECT_EQ(status, 0) << "2: could not connect, 3: not closed, 4: got data";
    // The other user's peer never reached the connection handler.
    EXPECT_TRUE(accepted_.empty());

    // The loop thread has finished, so the main thread drives io_ again.
    onMessage_ = answerWithEcho;  // the listener still serves its own user
    auto connection = client();
    std::optional<std::string> answer;
    request(connection, withText("still here"), [&](Reply reply) { answer = reply ? textOf(*reply) : "error"; });
    ASSERT_TRUE(runUntil(io_, [&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, "re: still here");
}

TEST_F(ServiceConnectionTests, AServiceOfAnotherUserIsRefusedByTheClient) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a service as another user";
    }
    listener_->cancel();
    ::chmod(folder_.path().c_str(), 0777);
    // The pipe tells the parent that the child's socket is listening before the client connects.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const std::string path = socketPath_.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The service runs as user and group 65534, a different user from the root client.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(90);
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::chmod(path.c_str(), 0777);
        ::listen(fd, 4);
        (void)!::write(ready[1], "r", 1);
        // The child accepts one connection and blocks reading it, so it exits once the client
        // closes.
        const int peer = ::accept(fd, nullptr, nullptr);
        char byte = 0;
        (void)!::read(peer, &byte, 1);  // until the client closes
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    std::vector<ServiceEvent> events;
    auto connection = client(&events);
    std::optional<Reply> reply;
    request(connection, withText("hello"), [&](Reply answer) { reply = std::move(answer); });
    ASSERT_TRUE(runUntil(io_, [&] { return reply.has_value() && !events.empty(); }));
    // The client refuses the service, failing its request with invalid and reporting its end.
    EXPECT_EQ(reply->error(), ServiceConnectionError::invalid);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
}  // namespace orvanta::platform
