// Small records for the tests of this folder.

export { makeListedCharacter as makeCharacter, makeScene } from "../base/api/test-records";
