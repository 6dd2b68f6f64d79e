// Prints what a board costs on "Level14" with every ball: one frame while balls settle and at
// rest, one tap, building the scene, and a bare Box2D world with the same bodies for scale.
//
//   ./build/bench/board_bench [repetitions]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <box2d/box2d.h>

#include "board/Board.h"
#include "board/DealBook.h"
#include "core/Deal.h"
#include "platform/harness.h"
#include "platform/physics.h"
#include "scenes/BoardScene.h"

namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Lifts every ball a little and lets go, so the next frames are frames of falling balls.
void shake(bowlful::Board& board) {
    for (auto& list : board.ballLists())
        for (auto* ball : list) {
            auto p = ball->position();
            ball->setPosition({p.x, p.y + 40, 0});
            ball->get<platform::Rigidbody>()->setKinematic(false);
        }
}

// The same bodies in a bare world: one static body of three boxes per slot, one circle per ball.
struct BareWorld {
    b2World world{b2Vec2(0, -40)};
    std::vector<b2Body*> balls;

    explicit BareWorld(bowlful::Board& board) {
        const float ppm = platform::kPixelsPerMetre;
        for (int i = 0; i < board.nBow; ++i) {
            platform::GameObject* slot = board.ui.Scrollview->child(i);
            auto* walls = slot->get<platform::StaticWalls>();
            b2BodyDef def;
            def.position = {slot->position().x / ppm, slot->position().y / ppm};
            b2Body* body = world.CreateBody(&def);
            for (const auto& box : walls->boxes()) {
                b2PolygonShape shape;
                shape.SetAsBox(box.size.x / 2 / ppm, box.size.y / 2 / ppm, {box.centre.x / ppm, box.centre.y / ppm}, 0);
                body->CreateFixture(&shape, 0);
            }
        }
        for (auto& list : board.ballLists())
            for (auto* ball : list) {
                b2BodyDef def;
                def.type = b2_dynamicBody;
                def.fixedRotation = true;
                def.position = {ball->position().x / ppm, ball->position().y / ppm};
                b2Body* body = world.CreateBody(&def);
                b2CircleShape circle;
                circle.m_radius = bowlful::kBallRadius / ppm;
                b2FixtureDef fix;
                fix.shape = &circle;
                fix.density = 1;
                fix.friction = 0.05f;
                body->CreateFixture(&fix);
                balls.push_back(body);
            }
    }

    void shake() {
        for (b2Body* b : balls) {
            b->SetTransform(b->GetPosition() + b2Vec2(0, 0.4f), 0);
            b->SetAwake(true);
        }
    }
    void step() { world.Step(platform::kPhysicsStep, 8, 3); }
};

}  // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    platform::Harness h;
    bowlful::registerGameScenes(h.engine());
    platform::PlayerPrefs::SetInt("levelCurrent", 300);
    platform::PlayerPrefs::SetInt("level", 300);

    // A first deal checks the level; a retry finds it in the run's notes.
    std::vector<double> build, retry;
    for (int i = 0; i < reps; ++i) {
        bowlful::DealBook::forget();
        auto t0 = Clock::now();
        h.load("Level14");
        h.frame();  // the board deals in its first frame
        build.push_back(micros(Clock::now() - t0));
        t0 = Clock::now();
        h.load("Level14");
        h.frame();
        retry.push_back(micros(Clock::now() - t0));
    }
    h.settle();
    bowlful::Board& board = *bowlful::activeBoard(h.scene());
    int balls = 0;
    for (auto& list : board.ballLists()) balls += static_cast<int>(list.size());

    std::vector<double> settling, justSettled, resting, taps;
    for (int r = 0; r < reps; ++r) {
        shake(board);
        for (int f = 0; f < 30; ++f) {
            const auto t0 = Clock::now();
            h.frame();
            settling.push_back(micros(Clock::now() - t0));
        }
        h.settle();
        for (int f = 0; f < 30; ++f) {
            const auto t0 = Clock::now();
            h.frame();
            justSettled.push_back(micros(Clock::now() - t0));
        }
        // In play every tap freezes the board and releases one ball; once it lands, the
        // board is at rest.
        h.press(*board.ui.Scrollview->child(0));
        h.press(*board.ui.Scrollview->child(0));
        h.settle();
        for (int f = 0; f < 30; ++f) {
            const auto t0 = Clock::now();
            h.frame();
            resting.push_back(micros(Clock::now() - t0));
        }
        // Lift and put back: each tap freezes every ball, moves one, and steps a frame.
        for (int f = 0; f < 10; ++f) {
            const auto t0 = Clock::now();
            h.press(*board.ui.Scrollview->child(f % board.Rmax));
            h.frame();
            taps.push_back(micros(Clock::now() - t0));
            h.press(*board.ui.Scrollview->child(f % board.Rmax));
            h.settle();
        }
    }

    BareWorld bare(board);
    std::vector<double> bareSettling, bareResting;
    for (int i = 0; i < 120; ++i) bare.step();
    for (int r = 0; r < reps; ++r) {
        bare.shake();
        for (int f = 0; f < 30; ++f) {
            const auto t0 = Clock::now();
            bare.step();
            bareSettling.push_back(micros(Clock::now() - t0));
        }
        for (int f = 0; f < 120; ++f) bare.step();
        for (int f = 0; f < 30; ++f) {
            const auto t0 = Clock::now();
            bare.step();
            bareResting.push_back(micros(Clock::now() - t0));
        }
    }

    std::printf("board: Level14, %d balls, %d slots, %d repetitions (medians)\n", balls, board.nBow, reps);
    std::printf("  scene build + deal      %8.1f us   (target <= 2000)\n", median(build));
    std::printf("  scene build + retry     %8.1f us\n", median(retry));
    std::printf("  frame, balls settling   %8.1f us   (target <= 100)\n", median(settling));
    std::printf("  frame, at rest in play  %8.1f us   (target <= 10)\n", median(resting));
    std::printf("  frame, every ball just landed (before Box2D lets them sleep) %8.1f us\n", median(justSettled));
    std::printf("  tap + frame             %8.1f us   (target <= 100)\n", median(taps));
    std::printf("  bare Box2D, settling    %8.1f us   -> frame/bare %.2f (target <= 1.5)\n", median(bareSettling),
                median(settling) / std::max(median(bareSettling), 1e-3));
    std::printf("  bare Box2D, at rest     %8.1f us   -> frame/bare %.2f\n", median(bareResting),
                median(resting) / std::max(median(bareResting), 1e-3));
    return 0;
}
