export default {
  list: {
    heading: "Tables",
  },
};
