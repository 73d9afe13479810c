import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { APP_VERSION, ENGINE_NAME, isNewerVersion } from '../src/lib/version.js';

describe('isNewerVersion', () => {
  it.each([
    ['0.1.1000', '0.1.190', true],
    ['0.1.190', '0.1.1000', false],
    ['0.1.190', '0.1.190', false],
    ['1.a', '1.0', false],
    ['1.0', '1.a', false],
    ['1.1a', '1.0', true],
    ['1', '1.0.0', false],
    ['1.0.1', '1', true],
    ['1', '0.9.9', true],
    ['', '0', false],
    ['0.2', '0.10', false],
    ['v2', '1', false],
    ['2.0', '10.0', false],
  ])('%s newer than %s: %s', (a, b, want) => {
    expect(isNewerVersion(a, b)).toBe(want);
  });

  it('knows its own version', () => {
    expect(APP_VERSION).toBe('0.1.190');
  });
});

describe('ENGINE_NAME', () => {
  it('is the name the engine’s frames carry', () => {
    const header = fs.readFileSync(
      path.join(path.dirname(fileURLToPath(import.meta.url)), '../../src/engine_bridge/include/engine_bridge/engine_frame.h'),
      'utf8',
    );
    expect(header).toContain(`kEngineName = "${ENGINE_NAME}";`);
  });
});
