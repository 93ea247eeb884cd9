#!/usr/bin/env python3
"""Writes default_settings.ini, the settings Quarlo uses when no settings file is found.

Plain ASCII with CR LF line ends. Run from anywhere: python3 make_default_settings.py
"""
import os

GAME = "Tales of Veldmoor"

# (id, name, in the slot's filter)
SHIELDS = [(1, "Wooden Buckler"), (2, "Round Shield"), (3, "Bronze Shield"), (5, "Iron Shield"),
           (7, "Kite Shield"), (9, "Tower Shield"), (11, "Mirror Shield"),
           (13, "Dragon Scale Shield"), (15, "Holy Aegis")]
HELMETS = [(17, "Cloth Cap", True), (19, "Leather Helmet", True), (21, "Bronze Helm", True),
           (23, "Iron Helm", True), (25, "Feathered Hat", True), (27, "Knight Helm", True),
           (29, "Circlet of Wisdom", True), (31, "Crown of Ashes", False),
           (33, "Cursed Mask", False)]
BODY = [(40, "Cotton Robe", True), (41, "Traveler's Cloak", True), (43, "Padded Vest", True),
        (45, "Leather Armor", True), (47, "Studded Leather", True), (49, "Hunter's Coat", True),
        (50, "Scale Mail", True), (52, "Chain Mail", True), (54, "Bronze Breastplate", True),
        (55, "Mage Robe", True), (57, "Iron Plate", True), (58, "Silk Vestment", True),
        (60, "Steel Plate", True), (61, "Sage's Robe", True), (63, "Mithril Mail", True),
        (64, "Shadow Garb", True), (66, "Dragon Mail", True), (68, "Festival Costume", False),
        (70, "Relic Armor of Veld", False)]
ACCESSORIES = [(72, "Copper Ring"), (73, "Silver Ring"), (74, "Power Bracer"), (75, "Swift Boots"),
               (76, "Amulet of Life"), (77, "Guard Charm"), (78, "Star Pendant"),
               (80, "Wind Earring"), (81, "Moon Brooch"), (82, "Sun Medallion"),
               (84, "Thief's Gloves"), (85, "Ruby Ring"), (86, "Emerald Ring"),
               (88, "Phoenix Feather")]
EVENT_ARMORS = [15, 31, 33, 68, 70, 88]

WEAPONS = [
    "Wooden Staff", "Bronze Rod", "Oak Cudgel", "Short Sword", "Iron Dagger", "Hand Axe",
    "Hunting Bow", "Bronze Spear", "Iron Sword", "Broad Sword", "Long Sword", "Silver Sword",
    "Steel Sword", "Knight Sword", "Flame Blade", "Frost Blade", "Thunder Blade", "Mithril Sword",
    "Dragon Sword", "Sword of Veld", "Stiletto", "Main Gauche", "Silver Dagger", "Poison Kris",
    "Assassin Knife", "Battle Axe", "Iron Axe", "War Axe", "Great Axe", "Storm Axe",
    "Long Spear", "Iron Pike", "Halberd", "Trident", "Dragon Lance", "Short Bow", "Long Bow",
    "Composite Bow", "Elven Bow", "Hawkeye Bow", "Iron Mace", "Morning Star", "War Hammer",
    "Flail", "Holy Mace", "Oak Staff", "Ash Staff", "Crystal Staff", "Sage's Staff",
    "Staff of Storms", "Iron Rod", "Silver Rod", "Ruby Rod", "Moon Rod", "Star Rod",
    "Fishing Spear", "Rusty Sword", "Legendary Blade"]

ITEMS = {
    "food": ["Bread Loaf", "Apple", "Cheese Wedge", "Dried Meat", "Honey Cake", "Mushroom Stew",
             "Roasted Fish", "Pear", "Plum", "Grape Bunch", "Carrot", "Turnip", "Baked Potato",
             "Berry Pie", "Goat Milk", "Herbal Tea", "Spiced Wine", "Trail Ration", "Rice Ball",
             "Salted Pork"],
    "potions": ["Potion", "Hi-Potion", "Mega Potion", "Ether", "Hi-Ether", "Elixir", "Antidote",
                "Eye Drops", "Echo Herb", "Smelling Salts", "Holy Water", "Revival Feather",
                "Remedy", "Soft Stone", "Tonic", "Strong Tonic", "Mana Draught", "Calm Draught",
                "Warm Broth", "Fever Tincture"],
    "herbs": ["Healing Herb", "Moonleaf", "Sunpetal", "Frostroot", "Firebloom", "Nightshade",
              "Silverleaf", "Wolfsbane", "Mandrake Root", "Dragon Moss", "Marsh Reed",
              "Bitterroot", "Starflower", "Cave Lichen", "Sage Sprig"],
    "tools": ["Torch", "Rope", "Lantern", "Fishing Rod", "Pickaxe", "Shovel", "Tent", "Cottage",
              "Sleeping Bag", "Whistle", "Compass", "Spyglass", "Flint", "Lamp Oil",
              "Lockpick", "Bait", "Bucket", "Hammer", "Needle and Thread", "Chalk"],
    "bombs": ["Fire Bomb", "Smoke Bomb", "Ice Bomb", "Thunder Bomb", "Flash Powder",
              "Poison Dart", "Throwing Star", "Sleep Powder"],
    "materials": ["Copper Ore", "Iron Ore", "Silver Ore", "Gold Ore", "Mithril Ore",
                  "Adamant Ore", "Coal", "Leather Scrap", "Wolf Pelt", "Bear Claw",
                  "Spider Silk", "Bat Wing", "Slime Jelly", "Dragon Scale", "Griffin Feather",
                  "Troll Tooth", "Serpent Fang", "Ghost Ash", "Golem Core", "Oak Plank",
                  "Linen Cloth", "Wool Bundle", "Glass Vial", "Wax Candle", "Bone Dust"],
    "gems": ["Ruby", "Sapphire", "Emerald", "Topaz", "Amethyst", "Diamond", "Opal", "Pearl",
             "Onyx", "Garnet", "Moonstone", "Sunstone", "Jade", "Amber", "Star Sapphire"],
    "scrolls": ["Scroll of Fire", "Scroll of Ice", "Scroll of Thunder", "Scroll of Wind",
                "Scroll of Earth", "Scroll of Light", "Scroll of Shadow", "Scroll of Return",
                "Scroll of Escape", "Scroll of Warding", "Scroll of Sight", "Scroll of Calm"],
    "seeds": ["Seed of Power", "Seed of Defense", "Seed of Agility", "Seed of Wisdom",
              "Seed of Life", "Seed of Magic", "Seed of Luck"],
    "keys": ["Rusty Key", "Iron Key", "Silver Key", "Gold Key", "Crypt Key", "Tower Key",
             "Prison Key", "Skeleton Key", "Lighthouse Key", "Library Key", "Vault Key",
             "Garden Key", "Cellar Key", "Chapel Key", "Harbor Key"],
    "quest": ["Old Map", "Sealed Letter", "Royal Seal", "Merchant's Ledger", "Broken Compass",
              "Music Box", "Lost Locket", "Hero's Diary", "Star Chart", "Shrine Token",
              "Ferry Ticket", "Mayor's Ring", "Witch's Recipe", "Cracked Mirror", "Sun Emblem",
              "Moon Emblem", "Star Emblem", "Ancient Coin", "Bell of Dawn", "Dragon Egg",
              "Letter of Pardon", "Guild Badge", "Miner's Helmet Lamp", "Sheet Music",
              "Puppet Head", "Glowing Shard", "Empty Bottle", "Silver Thread"],
}
EVENT_KINDS = ["keys", "quest", "gems", "seeds", "scrolls", "materials"]

SKILLS = [
    "Fire Bolt", "Frost Needle", "Thunder Clap", "Stone Skin", "Rain Dance", "Heal",
    "Greater Heal", "Cure Poison", "Sleep Lullaby", "Wind Step", "War Chant", "Battle Hymn", "Slow Dirge",
    "Haste Reel", "Shield Song", "Mirror Veil", "Quake", "Blizzard", "Inferno", "Holy Light",
    "Dark Pulse", "Drain Touch", "Revive", "Barrier", "Dispel", "Silence Verse", "Confuse Jig",
    "Summon Sprite", "Star Shower", "Meteor", "Focus", "Meditate", "Steal", "Mug",
    "Double Strike", "Power Slash", "Guard Break", "Whirlwind", "Aimed Shot", "Last Stand"]


def spread(first, last, count, fixed):
    """count distinct ids from first to last: the fixed ids, the rest evenly between."""
    rest = count - len(fixed)
    lo = max(fixed) + 1
    ids = list(fixed) + [round(lo + i * (last - lo) / (rest - 1)) for i in range(rest)]
    assert len(set(ids)) == count and ids[-1] == last, ids
    return ids


def pad(ids):
    return ";".join("%03d" % i for i in ids)


def main():
    armors = ([(i, n, True) for i, n in SHIELDS] + HELMETS + BODY
              + [(i, n, True) for i, n in ACCESSORIES])
    assert len(armors) == 51 and armors[0][0] == 1 and armors[-1][0] == 88

    weapon_ids = spread(2, 104, 58, [2, 4])
    item_names = [n for kind in ITEMS.values() for n in kind]
    assert len(item_names) == len(set(item_names)) >= 185, len(item_names)
    item_names = item_names[:185]
    item_ids = spread(2, 207, 185, [2, 4])
    event_names = {n for kind in EVENT_KINDS for n in ITEMS[kind]}
    event_items = [i for i, n in zip(item_ids, item_names) if n in event_names][:95]
    assert len(event_items) == 95
    skill_ids = [67 + 3 * k + d for k in range(18) for d in (0, 1)] + [121, 124, 127, 131]
    assert len(skill_ids) == len(SKILLS) == 40
    assert dict(zip(skill_ids, SKILLS))[73] == "Rain Dance"
    assert dict(zip(skill_ids, SKILLS))[79] == "Sleep Lullaby"

    lines = ["[Game]", "Name=" + GAME, "",
             "[Player]", "Weapon=???",
             "Shield=" + pad(i for i, _ in SHIELDS),
             "Helmet=" + pad(i for i, _, f in HELMETS if f),
             "Armor=" + pad(i for i, _, f in BODY if f),
             "Accessory=" + pad(i for i, _ in ACCESSORIES),
             "Skill=???", "",
             "[Event]", "Armors=" + pad(EVENT_ARMORS), "Weapons=", "Items=" + pad(event_items), "",
             "[Armors]"] + ["%d=%s" % (i, n) for i, n, _ in armors] + ["",
             "[Weapons]"] + ["%d=%s" % p for p in zip(weapon_ids, WEAPONS)] + ["",
             "[Items]"] + ["%d=%s" % p for p in zip(item_ids, item_names)] + ["",
             "[Skills]"] + ["%d=%s" % p for p in zip(skill_ids, SKILLS)] + ["",
             "[Switches]"]
    text = "\r\n".join(lines) + "\r\n"
    text.encode("ascii")
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "default_settings.ini")
    with open(out, "wb") as f:
        f.write(text.encode("ascii"))
    print(out, len(text), "bytes")


if __name__ == "__main__":
    main()
