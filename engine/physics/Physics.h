// Physics in the play plane (x-y at z = 0) on Box2D: rigid bodies, colliders, triggers and the
// events they raise. This header is the table of contents; the Box2D side stays in
// engine/backends/box2d and no header here includes it.
//
//   PhysicsWorld.h  the world (a System): gravity, the step, interpolated poses for drawing
//   Rigidbody.h     dynamic or kinematic bodies: gravity switch, mass, drag, forces, moves
//   Collider.h      Box, Sphere (circle), Capsule, Polygon and Chain (edges) colliders; triggers
//   Collision.h     what OnCollisionEnter is told about a solid contact
//
// Bodies. A Rigidbody makes a body while it is enabled on an active object. A collider belongs
// to the nearest enabled Rigidbody on its object or above it (with its offset and turn relative
// to that body), or else gets a static body of its own. Only the rotation about z counts.
//
// Moving things from code. Each step starts by comparing every body's transform with the pose
// it last wrote or read: a transform moved by code (a moving hoop, a bobbing gem, any static
// collider) puts its body there. Sizes and offsets follow the transforms' scales the same way
// (the shape is rebuilt and keeps its contacts). After the step, dynamic and kinematic bodies
// write their transforms (z stays as it was). A collider moved under another body by
// reparenting is noticed only when it is switched off and on again.
//
// Which pairs raise events:
//   - A trigger and any other collider (trigger or solid), when at least one of the two bodies
//     is dynamic or kinematic: OnTriggerEnter / OnTriggerExit. Box2D only pairs bodies when one
//     is dynamic; for kinematic-static and kinematic-kinematic pairs the world runs its own
//     overlap test after each step. Two static colliders never raise events.
//   - Two solid colliders, when at least one body is dynamic: OnCollisionEnter, once per pair
//     until they part (a collider made of several pieces counts once). Kinematic or static
//     against kinematic or static raises nothing and does not push.
// Every event goes to every live behaviour on both sides: the collider's object and, when the
// collider is on a child of its body, the body's object as well.
//
// When events arrive. Box2D is never interrupted: contacts are collected during the step and
// delivered after it, in the order Box2D found them, then the world's own overlap results.
// Handlers may do anything, including switching colliders off, changing bodies and destroying
// objects. An event reflects the poses at the start of the step that reports it (Box2D tests
// contacts before it moves bodies), so a move shows up in the events one step later.
//
// Switching off. A collider switched off, its object deactivated, its body disabled or its
// object destroyed leaves its pairs WITHOUT an exit event, and events still queued for it in
// the same step are dropped; switched on again, it enters whatever it overlaps anew. Changing a
// body between kinematic and dynamic keeps its pairs (no exit and re-entry). An object whose
// Destroy was asked for stays in the world, and gets events, until the end of the frame, like
// every other callback of such an object.
#pragma once

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
