// Small records for the tests of this folder.

export { makeListedCharacter as makeCharacter, makeScene } from "../shell/api/test-records";
